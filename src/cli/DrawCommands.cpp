#include "Cli.h"

namespace kestrova::cli {

void registerDrawCommands(CLI::App&, Env&) {}

}  // namespace kestrova::cli
