#pragma once
// A question an operation needs answered before it can go on, as data: the front end asks it
// (a message box, or the command line's --yes) and runs the operation again with the answer.
#include <string>
#include <variant>

#include "app/Outcome.h"
namespace kestrova::app {
/// The buttons a question offers. Yes stands for the first button and No for the second; Cancel, the
/// third of YesNoCancel, is an answer of its own (app::Answers::cancelled).
enum class Choices {
    YesNo,
    OkCancel,
    YesNoCancel,
    Captions,  ///< two buttons with the captions the question names
};

struct Question {
    std::string id;    ///< which answer the operation expects (the field of its answers struct)
    std::string text;  ///< the words shown, exactly as the program asks them
    bool defaultYes = false;
    Icon icon = Icon::Question;  ///< a question that warns shows the warning icon
    Choices choices = Choices::YesNo;
    std::string firstCaption = {}, secondCaption = {};  ///< the buttons' words with Choices::Captions
};
/// What an operation gives back: its outcome, or the question to answer first.
template <class T = Outcome>
using Step = std::variant<T, Question>;
}  // namespace kestrova::app
