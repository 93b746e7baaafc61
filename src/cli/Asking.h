#pragma once
// How a command runs an operation that may stop for a question: the question is answered by --yes or
// --no, else at the terminal, and the operation runs again with the answer until it gives its outcome.
#include <utility>
#include <variant>

#include "Cli.h"
#include "app/Answers.h"

namespace kestrova::cli {

/// Runs `operation` (app::Answers -> app::Step<T>) until it gives its T; `answers` are those the
/// command's own options give.
template <class Operation>
auto runAsking(Env& env, Operation&& operation, app::Answers answers = {}) {
    for (;;) {
        auto step = operation(std::as_const(answers));
        if (auto* q = std::get_if<app::Question>(&step)) {
            answers.give(q->id, env.prompter.yes(q->text, q->defaultYes));
            continue;
        }
        return std::get<0>(std::move(step));
    }
}

}  // namespace kestrova::cli
