/*
 * Implements the shared test helpers: a uniquely named temporary folder, whole-file reading, and a
 * prompter driven by queued answers and paths. Messages and questions both go into `shown`, and
 * the `question` flag decides which list `messages()` or `questions()` returns them in. `messBox`
 * and `chooseFolder` go through `ask` and `chooseFile`, so they take items from the same queues
 * and are recorded the same way.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace kestrova::test {

namespace fs = std::filesystem;

// Tries up to 100 random names. `create_directory` returns false when a name already exists, so a
// clash just draws again; only after 100 misses does it throw.
TempDir::TempDir() {
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / ("kestrova-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

// The error-code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScriptedPrompter::message(const std::string& text, app::Icon icon) {
    shown.push_back({text, icon, false, app::Buttons::YesNo, app::Answer::No});
}

app::Answer ScriptedPrompter::ask(const std::string& text, app::Buttons buttons, app::Answer preselected,
                                  app::Icon icon) {
    shown.push_back({text, icon, true, buttons, preselected});
    // An empty queue marks the test failed but answers No, so the code under test carries on.
    if (answers.empty()) {
        ADD_FAILURE() << "Unscripted question: " << text;
        return app::Answer::No;
    }
    app::Answer a = answers.front();
    answers.pop_front();
    return a;
}

// Consumes the next scripted answer and is recorded as a question; Yes maps to the first choice.
app::BoxChoice ScriptedPrompter::messBox(const std::string& text, const std::string&, const std::string&) {
    return ask(text, app::Buttons::YesNo, app::Answer::Yes, app::Icon::Question) == app::Answer::Yes
               ? app::BoxChoice::First
               : app::BoxChoice::Second;
}

std::optional<std::string> ScriptedPrompter::chooseFile(const std::string& title, const std::string&,
                                                        const std::string&, bool) {
    // A queued nullopt counts as a cancelled chooser. An empty queue instead fails the test.
    if (paths.empty()) {
        ADD_FAILURE() << "Unscripted chooser: " << title;
        return std::nullopt;
    }
    auto p = paths.front();
    paths.pop_front();
    return p;
}

std::optional<std::string> ScriptedPrompter::chooseFolder(const std::string& title,
                                                          const std::string& start) {
    return chooseFile(title, "", start, false);
}

void ScriptedPrompter::progress(const std::string&, int, int) { ++progressCalls; }

std::vector<std::string> ScriptedPrompter::texts() const {
    std::vector<std::string> r;
    for (auto& s : shown) r.push_back(s.text);
    return r;
}

std::vector<std::string> ScriptedPrompter::messages() const {
    std::vector<std::string> r;
    for (auto& s : shown)
        if (!s.question) r.push_back(s.text);
    return r;
}

std::vector<std::string> ScriptedPrompter::questions() const {
    std::vector<std::string> r;
    for (auto& s : shown)
        if (s.question) r.push_back(s.text);
    return r;
}

}  // namespace kestrova::test
