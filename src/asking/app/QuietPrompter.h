#pragma once
// A prompter for work that runs without a person at the screen (benchmarks, fuzzing, collecting a
// conversion's reports): it shows nothing, takes the preselected answer of every question, the
// second button of a two-button box, and chooses no file or folder. Override what must differ.
#include "app/Prompter.h"

namespace kestrova::app {

class QuietPrompter : public Prompter {
  public:
    void message(const std::string&, Icon) override {}
    Answer ask(const std::string&, Buttons, Answer preselected, Icon) override { return preselected; }
    BoxChoice messBox(const std::string&, const std::string&, const std::string&) override {
        return BoxChoice::Second;
    }
    std::optional<std::string> chooseFile(const std::string&, const std::string&, const std::string&,
                                          bool) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace kestrova::app
