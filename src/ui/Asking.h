#pragma once
// How a screen runs an operation that may stop for a question: each question is asked in a message
// box and the operation runs again with the answer, until it gives its outcome.
#include <utility>
#include <variant>

#include "app/Answers.h"
#include "app/Prompter.h"

namespace kestrova::ui {

/// Runs `operation` (app::Answers -> app::Step<T>) until it gives its T, asking each question through
/// `prompter`; `answers` are those known before it runs.
template <class Operation>
auto runAsking(app::Prompter& prompter, Operation&& operation, app::Answers answers = {}) {
    for (;;) {
        auto step = operation(std::as_const(answers));
        if (auto* q = std::get_if<app::Question>(&step)) {
            answers.give(q->id, prompter.yes(q->text, q->defaultYes));
            continue;
        }
        return std::get<0>(std::move(step));
    }
}

}  // namespace kestrova::ui
