/*
 * Scales recorded controls by one ratio per axis. For example, a form recorded at 400 by 300 and
 * shown at 600 by 300 moves left 100 to 150 and width 80 to 120, and keeps top, height and font
 * size. Any non-positive recorded size returns the input unchanged.
 */
#include "app/FormResize.h"

namespace kestrova::app {

std::vector<ControlGeometry> scaleControls(const std::vector<ControlGeometry>& recorded, double recordedWidth,
                                           double recordedHeight, double newWidth, double newHeight) {
    if (recordedWidth <= 0 || recordedHeight <= 0) return recorded;
    double x = newWidth / recordedWidth, y = newHeight / recordedHeight;
    std::vector<ControlGeometry> out;
    out.reserve(recorded.size());
    for (auto& c : recorded)
        out.push_back({c.left * x, c.top * y, c.width * x, c.height * y, c.fontSize * y});
    return out;
}

}  // namespace kestrova::app
