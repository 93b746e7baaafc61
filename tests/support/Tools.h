#pragma once
// Runs the outside tools the report tests read their files back with (pdfinfo, pdftotext, python3
// with openpyxl, headless chromium). A missing tool fails the test: it never skips.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace kestrova::test {

struct ToolRun {
    int code = -1;
    std::string out;  ///< standard output
};

/// Runs `command` through the shell; standard error goes to the test's log.
inline ToolRun runTool(const std::string& command) {
    ToolRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

/// A path quoted for the shell.
inline std::string quoted(const std::filesystem::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// The folder of the test data files.
inline std::filesystem::path testData() { return KESTROVA_TEST_DATA; }

/// Runs one of the Python helpers of tests/data/reports on a file.
inline ToolRun runPython(const std::string& script, const std::filesystem::path& file) {
    return runTool(std::string(KESTROVA_TEST_PYTHON) + " " + quoted(testData() / "reports" / script) + " " +
                   quoted(file));
}

}  // namespace kestrova::test
