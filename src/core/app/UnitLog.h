#pragma once
#include <string>

#include "app/Context.h"

namespace kestrova::app {

/// Appends "<dd/mm/yyyy hh:mm:ss>:  <text>" to the unit log; a log that cannot be written is skipped.
void unitLog(Context& ctx, const std::string& text);

}  // namespace kestrova::app
