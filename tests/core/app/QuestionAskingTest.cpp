// How the one asking loop asks a question with the buttons it names, and what each button answers.
#include <gtest/gtest.h>

#include "app/Prompter.h"

using namespace kestrova;
using app::Answer;
using app::Choices;

namespace {

/// Remembers how it was asked and answers with the button it is given.
struct ButtonPrompter : app::Prompter {
    // Holds the last question asked: its text, the name of its button set, its default as a
    // number, and a warning mark.
    std::string how;
    Answer pressed = Answer::Yes;
    app::BoxChoice chosen = app::BoxChoice::First;
    void message(const std::string&, app::Icon) override {}
    Answer ask(const std::string& text, app::Buttons buttons, Answer def, app::Icon icon) override {
        // Indexed by the integer value of the Buttons enum, so the order of this array must follow
        // that enum.
        const char* names[] = {"YesNo", "YesNoCancel", "OkCancel"};
        how = text + " " + names[static_cast<int>(buttons)] + " default " +
              std::to_string(static_cast<int>(def)) + (icon == app::Icon::Warning ? " warning" : "");
        // Whatever the question, it answers with the button the test set.
        return pressed;
    }
    app::BoxChoice messBox(const std::string& text, const std::string& first,
                           const std::string& second) override {
        how = text + " [" + first + "|" + second + "]";
        return chosen;
    }
    // The asking loop under test never chooses files or folders, so these calls just return
    // nothing.
    std::optional<std::string> chooseFile(const std::string&, const std::string&, const std::string&,
                                          bool) override {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

}  // namespace

TEST(Asking, EachQuestionIsAskedWithItsButtonsAndEachButtonAnswers) {
    struct Case {
        app::Question question;
        Answer pressed;
        app::BoxChoice chosen;
        std::string how;
        const char* answer;  // "yes", "no" or "cancel"
    };
    const app::Question okCancel{"q", "Store it?", true, app::Icon::Warning, Choices::OkCancel};
    const app::Question threeWay{"q", "Back up?", true, app::Icon::Question, Choices::YesNoCancel};
    const app::Question box{"q", "Exists!", false, app::Icon::Question, Choices::Captions, "New", "Resume"};
    // Ok counts as yes and Cancel as no on an OkCancel question; only the three-way question can
    // give cancel; a box answers yes for its first button and no for its second or when it is
    // closed.
    const Case cases[] = {
        {{"q", "Go on?"}, Answer::Yes, {}, "Go on? YesNo default 7", "yes"},
        {{"q", "Go on?", true}, Answer::No, {}, "Go on? YesNo default 6", "no"},
        {okCancel, Answer::Ok, {}, "Store it? OkCancel default 1 warning", "yes"},
        {okCancel, Answer::Cancel, {}, "Store it? OkCancel default 1 warning", "no"},
        {threeWay, Answer::Yes, {}, "Back up? YesNoCancel default 6", "yes"},
        {threeWay, Answer::No, {}, "Back up? YesNoCancel default 6", "no"},
        {threeWay, Answer::Cancel, {}, "Back up? YesNoCancel default 6", "cancel"},
        {box, {}, app::BoxChoice::First, "Exists! [New|Resume]", "yes"},
        {box, {}, app::BoxChoice::Second, "Exists! [New|Resume]", "no"},
        {box, {}, app::BoxChoice::Closed, "Exists! [New|Resume]", "no"},
    };
    for (const auto& c : cases) {
        ButtonPrompter p;
        p.pressed = c.pressed;
        p.chosen = c.chosen;
        // runAsking calls the step until it returns a string rather than a question; cancel is
        // checked first so that it is not read as an answer of no.
        const std::string got = app::runAsking(p, [&](const app::Answers& a) -> app::Step<std::string> {
            if (a.cancelled("q")) return std::string("cancel");
            if (auto yes = a.of("q")) return std::string(*yes ? "yes" : "no");
            return c.question;
        });
        // The prompter records only the last asking, and it must show the buttons, default and
        // icon the question named.
        EXPECT_EQ(p.how, c.how);
        EXPECT_EQ(got, c.answer) << c.how;
    }
}
