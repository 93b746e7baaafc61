#include "live/HttpServer.h"

#include <filesystem>

#include "platform/LibraryOnce.h"

namespace kestrova::live {

namespace {

namespace fs = std::filesystem;

/// Where the module may be: where the package puts it beside the program, in the program's own
/// folder, and where this build made it (a program run from its build folder).
std::vector<std::string> moduleFiles() {
    std::vector<fs::path> places;
    if (const auto program = platform::programFile(); !program.empty()) {
        places.push_back(program.parent_path() / KESTROVA_HTTP_MODULE_FROM_PROGRAM);
        places.push_back(program.parent_path());
    }
    places.emplace_back(KESTROVA_HTTP_MODULE_BUILT);
    std::vector<std::string> files;
    for (const auto& place : places) {
        std::error_code ec;
        if (fs::is_regular_file(place / KESTROVA_HTTP_MODULE_NAME, ec))
            files.push_back((place / KESTROVA_HTTP_MODULE_NAME).string());
    }
    return files;
}

}  // namespace

std::unique_ptr<HttpServer> makeHttpServer(const HttpSettings& settings, HttpHandler handler,
                                           std::string& error) {
    // Loaded once and kept to the end of the run: the servers it makes run its code.
    static MakeHttpServerFunction make = nullptr;
    static platform::LibraryOnce module(moduleFiles(), [](platform::SharedLibrary& l) {
        return l.bind(make, kHttpModuleEntry) ? std::string() : l.error();
    });
    if (!module.failure().empty()) {
        error = std::string(KESTROVA_HTTP_MODULE_NAME) + ": " + module.failure();
        return nullptr;
    }
    return std::unique_ptr<HttpServer>(make(settings, std::move(handler)));
}

}  // namespace kestrova::live
