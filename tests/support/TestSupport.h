#pragma once
// Shared test helpers: a temporary folder, a file's bytes, and a prompter that answers from a script.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Prompter.h"

namespace kestrova::test {

/// A fresh folder removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

/// The bytes of a whole file; empty when the file is missing or cannot be read.
std::string fileBytes(const std::filesystem::path& p);

/// Records every message and question; answers questions from a script and fails the test on a
/// question nobody scripted.
class ScriptedPrompter : public app::Prompter {
  public:
    struct Shown {
        std::string text;
        app::Icon icon;
        bool question;
        app::Buttons buttons = app::Buttons::YesNo;  ///< a question's buttons
        app::Answer preselected = app::Answer::No;   ///< a question's preselected answer
    };
    void message(const std::string& text, app::Icon icon) override;
    app::Answer ask(const std::string& text, app::Buttons buttons, app::Answer defaultAnswer,
                    app::Icon icon) override;
    app::BoxChoice messBox(const std::string& text, const std::string& first,
                           const std::string& second) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& startFolder, bool forSaving) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    void progress(const std::string& label, int done, int total) override;

    /// Queue answers: each question takes the next one.
    ScriptedPrompter& answer(app::Answer a) {
        answers.push_back(a);
        return *this;
    }
    ScriptedPrompter& yes() { return answer(app::Answer::Yes); }
    ScriptedPrompter& no() { return answer(app::Answer::No); }
    /// Queue a path for the next chooser (nullopt = cancelled).
    ScriptedPrompter& choose(std::optional<std::string> p) {
        paths.push_back(std::move(p));
        return *this;
    }

    std::vector<Shown> shown;                    ///< messages and questions in order
    std::vector<std::string> texts() const;      ///< all texts in order
    std::vector<std::string> messages() const;   ///< messages only
    std::vector<std::string> questions() const;  ///< questions only
    std::deque<app::Answer> answers;
    std::deque<std::optional<std::string>> paths;
    int progressCalls = 0;
};

}  // namespace kestrova::test
