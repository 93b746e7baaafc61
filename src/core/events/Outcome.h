#pragma once
// What an event command tells its caller: done or refused, and the message to show the user.
#include <string>
#include <vector>

#include "app/Prompter.h"

namespace kestrova::events {

/// The result of a command of the event screens. Expected refusals come back here with the
/// program's message text; the caller shows `message` (when not empty) with `icon`.
/// An empty message on a refusal means the user declined a question and nothing is to be shown.
struct Outcome {
    bool ok = false;
    std::string message;
    app::Icon icon = app::Icon::Warning;
    /// The slot the command produced or opened (0 when none).
    int slot = 0;
    /// Slots touched by the command, in the order it touched them.
    std::vector<int> touched;

    static Outcome refused(std::string text = "", app::Icon i = app::Icon::Warning) {
        Outcome o;
        o.message = std::move(text);
        o.icon = i;
        return o;
    }
    static Outcome done(std::string text = "", int slotNo = 0, app::Icon i = app::Icon::Information) {
        Outcome o;
        o.ok = true;
        o.message = std::move(text);
        o.icon = i;
        o.slot = slotNo;
        return o;
    }
    /// Shows the message, when there is one, through `prompter`.
    void show(app::Prompter& prompter) const {
        if (!message.empty()) prompter.message(message, icon);
    }
};

}  // namespace kestrova::events
