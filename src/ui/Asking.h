#pragma once
// How a screen runs an operation that may stop for a question: each question is asked in a message
// box with its own buttons and the operation runs again with the answer, until it gives its outcome.
#include <utility>

#include "app/Prompter.h"
#include "app/Told.h"

namespace kestrova::ui {

using app::runAsking;

/// Shows the messages `told` met on the way in order, then its outcome's message.
inline void showTold(app::Prompter& prompter, const app::Told& told) {
    for (const app::Outcome& m : told.messages) m.show(prompter);
    told.outcome.show(prompter);
}

}  // namespace kestrova::ui
