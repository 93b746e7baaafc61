#pragma once
// The printed award lists of the masterpoint scale screen: each place's green and local award under
// the EBU scale, the special scale or the county one-day Swiss scale.
#include <string>

#include "app/Outcome.h"
#include "events/EventRecord.h"
#include "reports/ReportWriter.h"

namespace kestrova::reports {

/// The award list of scale `code` ("EB", "SP" or "CG") as a report in `mode`: the event heading, the
/// scale's name and the number of tables, then the columns "Place", "Green Pts" and "Local Pts" (an
/// award of 0 blank). The EBU scale of a stratified event lists each stratum row with a percent of the
/// field; the county Swiss scale adds its green awards per match won and drawn. Refused with the scale's
/// message.
app::Expected<std::string> printMPScale(const events::EventRecord& ev, const std::string& code,
                                        OutputMode mode = OutputMode::Text);

}  // namespace kestrova::reports
