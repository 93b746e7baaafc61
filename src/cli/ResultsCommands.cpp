#include "Cli.h"

namespace kestrova::cli {

void registerResultsCommands(CLI::App&, Env&) {}

}  // namespace kestrova::cli
