#pragma once
// What a command tells its caller: done, or refused for an expected reason with the message the user
// sees. Exceptions are kept for faults (a file that cannot be read or written, a broken invariant);
// an expected refusal always comes back as an Outcome, so every front end shows the program's own
// words.
#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "app/Icon.h"

namespace kestrova::app {

/// Why a command was refused.
enum class Reason {
    None,        ///< not refused
    Declined,    ///< the user answered No to a question or cancelled a chooser; nothing to show
    Invalid,     ///< what was typed or chosen cannot be taken (not a number, out of range, illegal)
    NotFound,    ///< the team, table, event or file named does not exist
    NotAllowed,  ///< a rule of the program or the state of the event forbids it
    Impossible,  ///< tried, but no answer exists (a round with no pairing left)
    Failed,      ///< a file or folder could not be used; the message names it
};

/// The result of a command. A refusal carries its reason and the message the user sees (empty only
/// when the user declined); `done` may carry a message to show as well.
struct Outcome {
    bool ok = false;
    Reason reason = Reason::None;
    std::string message;
    Icon icon = Icon::Warning;

    static Outcome done(std::string text = "", Icon i = Icon::Information) {
        Outcome o;
        o.ok = true;
        o.message = std::move(text);
        o.icon = i;
        return o;
    }
    static Outcome refused(Reason why, std::string text, Icon i = Icon::Warning) {
        Outcome o;
        o.reason = why;
        o.message = std::move(text);
        o.icon = i;
        return o;
    }
    /// The user said No: nothing was done and nothing is to be shown.
    static Outcome declined() { return refused(Reason::Declined, ""); }

    explicit operator bool() const { return ok; }
    bool wasDeclined() const { return !ok && reason == Reason::Declined; }

    /// Shows the message, when there is one, through `prompter` (anything with message(text, icon)).
    template <class Shower>
    void show(Shower& prompter) const {
        if (!message.empty()) prompter.message(message, icon);
    }
};

/// A value, or the refusal of the command that was to produce it.
template <class T>
class Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(Outcome refusal) : refusal_(std::move(refusal)) { assert(!refusal_.ok); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    /// The refusal; only meaningful when !ok().
    const Outcome& refusal() const { return refusal_; }

  private:
    std::optional<T> value_;
    Outcome refusal_;
};

}  // namespace kestrova::app
