#pragma once
// A question an operation needs answered before it can go on, as data: the front end asks it
// (a message box, or the command line's --yes) and runs the operation again with the answer.
#include <string>
#include <variant>

#include "app/Outcome.h"
namespace kestrova::app {
struct Question {
    std::string id;    ///< which answer the operation expects (the field of its answers struct)
    std::string text;  ///< the words shown, exactly as the program asks them
    bool defaultYes = false;
    Icon icon = Icon::Question;  ///< a question that warns shows the warning icon
};
/// What an operation gives back: its outcome, or the question to answer first.
template <class T = Outcome>
using Step = std::variant<T, Question>;
}  // namespace kestrova::app
