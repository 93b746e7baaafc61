#pragma once
// The answers given so far to an operation's questions, by the id of each question. An operation
// stops at the first question its answers leave open and gives it back as data; a No ends it,
// declined.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include "app/Question.h"

namespace kestrova::app {

class Answers {
  public:
    Answers() = default;
    /// Answers given in advance, as a command line's option gives them.
    Answers(std::initializer_list<std::pair<const std::string, bool>> given) : given_(given) {}

    /// The answer to question `id`; nullopt while it is not asked.
    std::optional<bool> of(const std::string& id) const {
        auto it = given_.find(id);
        return it == given_.end() ? std::nullopt : std::optional<bool>(it->second);
    }
    void give(const std::string& id, bool yes) { given_[id] = yes; }
    /// Question `id` (one with a Cancel button) was answered Cancel.
    void cancel(const std::string& id) { cancelled_.insert(id); }
    bool cancelled(const std::string& id) const { return cancelled_.count(id) > 0; }

  private:
    std::map<std::string, bool> given_;
    std::set<std::string> cancelled_;
};

/// Where an operation stops for `question`: nullopt when it was answered Yes (the operation goes on),
/// else the question itself while unanswered, or the declined outcome after a No.
template <class T = Outcome>
std::optional<Step<T>> unlessYes(const Answers& answers, Question question) {
    const auto a = answers.of(question.id);
    if (!a) return Step<T>{std::move(question)};
    if (!*a) return Step<T>{T(Outcome::declined())};
    return std::nullopt;
}

/// Runs `operation` (Answers -> Step<T>) with nobody there to answer, as work without a person at the
/// screen runs: each question takes its preselected answer.
template <class Operation>
auto runWithDefaults(Operation&& operation) {
    Answers answers;
    for (;;) {
        auto step = operation(std::as_const(answers));
        if (auto* q = std::get_if<Question>(&step)) {
            answers.give(q->id, q->defaultYes);
            continue;
        }
        return std::get<0>(std::move(step));
    }
}

}  // namespace kestrova::app
