#pragma once
// An outcome together with the messages the work met on its way (a warning about one field, a file
// that failed to download), which the front end shows in order before the outcome's own message.
#include <string>
#include <utility>
#include <vector>

#include "app/Outcome.h"

namespace kestrova::app {

struct Told {
    Outcome outcome;
    std::vector<Outcome> messages;  ///< each a message and its icon, in the order met

    Told() = default;
    /// An outcome with nothing told before it (so that a refusal or a No is a Told as it stands).
    Told(Outcome o) : outcome(std::move(o)) {}

    /// Adds a message to show before the outcome.
    void tell(std::string text, Icon icon) { messages.push_back(Outcome::done(std::move(text), icon)); }
};

}  // namespace kestrova::app
