#pragma once
// Scaling a screen's controls to a new inner size.
#include <vector>

namespace kestrova::app {

struct ControlGeometry {
    double left = 0, top = 0, width = 0, height = 0, fontSize = 0;
    bool operator==(const ControlGeometry&) const = default;
};

/// Each control's left and width scale with the width factor, its top, height and font size with the
/// height factor. A recorded size of zero leaves the controls as recorded.
std::vector<ControlGeometry> scaleControls(const std::vector<ControlGeometry>& recorded, double recordedWidth,
                                           double recordedHeight, double newWidth, double newHeight);

}  // namespace kestrova::app
