#pragma once
// How a screen runs an operation that may stop for a question: each question is asked in a message
// box and the operation runs again with the answer, until it gives its outcome.
#include <utility>

#include "app/Prompter.h"

namespace kestrova::ui {

using app::runAsking;

}  // namespace kestrova::ui
