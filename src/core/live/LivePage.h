#pragma once
// The live results page for the players' phones: one self-contained HTML page (its style and script
// inline, nothing loaded from elsewhere) that reads the live data and follows its changes.
#include <string>

namespace kestrova::live {

/// The page, headed with the event's name (escaped as the reports escape text).
std::string livePage(const std::string& eventName);

}  // namespace kestrova::live
