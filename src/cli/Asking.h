#pragma once
// How a command runs an operation that may stop for a question: the question is answered by --yes or
// --no, else at the terminal, and the operation runs again with the answer until it gives its outcome.
#include <utility>

#include "Cli.h"
#include "app/Answers.h"
#include "app/Prompter.h"
#include "app/Told.h"

namespace kestrova::cli {

/// Runs `operation` (app::Answers -> app::Step<T>) until it gives its T; `answers` are those the
/// command's own options give.
template <class Operation>
auto runAsking(Env& env, Operation&& operation, app::Answers answers = {}) {
    return app::runAsking(env.prompter, std::forward<Operation>(operation), std::move(answers));
}

/// Shows the messages `told` met on the way (warnings on stderr), then `require`s its outcome.
inline const app::Outcome& require(Env& env, const app::Told& told,
                                   const std::string& declined = "Cancelled") {
    for (const app::Outcome& m : told.messages) m.show(env.prompter);
    return require(told.outcome, declined);
}
/// The same, then the outcome's message (when there is one) on stdout, as `finish` shows it.
inline void finish(Env& env, const app::Told& told, const std::string& declined = "Cancelled") {
    for (const app::Outcome& m : told.messages) m.show(env.prompter);
    finish(env, told.outcome, declined);
}

}  // namespace kestrova::cli
