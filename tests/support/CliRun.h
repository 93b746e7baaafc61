#pragma once
// Runs kestrova-cli in-process against a data folder and captures what it prints.
#include <sstream>
#include <string>
#include <vector>

#include "Cli.h"
#include "support/TestSupport.h"

namespace kestrova::test {

struct CliResult {
    int code;
    std::string out, err;
};

inline CliResult runCli(const std::filesystem::path& home, std::vector<std::string> args) {
    std::ostringstream out, err;
    args.insert(args.begin(), {"--home", home.string()});
    int code = cli::run(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace kestrova::test
