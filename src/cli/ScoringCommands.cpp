#include "Cli.h"

namespace kestrova::cli {

void registerScoringCommands(CLI::App&, Env&) {}

}  // namespace kestrova::cli
