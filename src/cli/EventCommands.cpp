#include "Cli.h"

namespace kestrova::cli {

void registerEventCommands(CLI::App&, Env&) {}

}  // namespace kestrova::cli
