#pragma once
// The desktop's way of answering an operation's questions: each question it gives back is asked in a
// message box and the operation runs again with the answer, until it gives its outcome.
#include <functional>
#include <string>
#include <variant>

#include "app/Prompter.h"
#include "app/Question.h"

namespace kestrova::ui {

/// Runs `operation` until it gives an outcome, asking each question it returns through `prompter` and
/// handing the answer to `answer` (the question's id, Yes or No) before the next run.
inline app::Outcome askUntilDone(app::Prompter& prompter, const std::function<app::Step<>()>& operation,
                                 const std::function<void(const std::string& id, bool yes)>& answer) {
    for (;;) {
        auto step = operation();
        if (auto* done = std::get_if<app::Outcome>(&step)) return *done;
        const auto& q = std::get<app::Question>(step);
        answer(q.id, prompter.yes(q.text, q.defaultYes));
    }
}

}  // namespace kestrova::ui
