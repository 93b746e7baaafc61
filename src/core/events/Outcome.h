#pragma once
// What an event command tells its caller: the program's one result type, with the slots the command
// produced and touched.
#include <string>
#include <vector>

#include "app/Outcome.h"

namespace kestrova::events {

/// The result of a command of the event screens: an app::Outcome and the slots it worked on.
struct Outcome : app::Outcome {
    /// The slot the command produced or opened (0 when none).
    int slot = 0;
    /// Slots touched by the command, in the order it touched them.
    std::vector<int> touched;

    Outcome() = default;
    Outcome(app::Outcome base) : app::Outcome(std::move(base)) {}

    /// A refusal whose message is shown as it is; an empty message means the user declined.
    static Outcome refused(std::string text = "", app::Icon i = app::Icon::Warning) {
        if (text.empty()) return app::Outcome::declined();
        return app::Outcome::refused(app::Reason::NotAllowed, std::move(text), i);
    }
    static Outcome refused(app::Reason why, std::string text, app::Icon i = app::Icon::Warning) {
        return app::Outcome::refused(why, std::move(text), i);
    }
    static Outcome done(std::string text = "", int slotNo = 0, app::Icon i = app::Icon::Information) {
        Outcome o = app::Outcome::done(std::move(text), i);
        o.slot = slotNo;
        return o;
    }
};

}  // namespace kestrova::events
