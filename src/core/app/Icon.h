#pragma once
// The icon a message or question is shown with.

namespace kestrova::app {

enum class Icon { None, Information, Question, Warning, Critical };

}  // namespace kestrova::app
