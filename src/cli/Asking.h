#pragma once
// How a command runs an operation that may stop for a question: the question is answered by --yes or
// --no, else at the terminal, and the operation runs again with the answer until it gives its outcome.
#include <utility>

#include "Cli.h"
#include "app/Answers.h"
#include "app/Prompter.h"

namespace kestrova::cli {

/// Runs `operation` (app::Answers -> app::Step<T>) until it gives its T; `answers` are those the
/// command's own options give.
template <class Operation>
auto runAsking(Env& env, Operation&& operation, app::Answers answers = {}) {
    return app::runAsking(env.prompter, std::forward<Operation>(operation), std::move(answers));
}

}  // namespace kestrova::cli
