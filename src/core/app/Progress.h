#pragma once
// What long work tells while it runs, and where an error it caught and went on from goes: plain
// callbacks the front end supplies. Neither asks anything.
#include <exception>
#include <functional>
#include <string>

namespace kestrova::app {

/// Progress of long work: `done` of `total` steps under `label`.
using Progress = std::function<void(const std::string& label, int done, int total)>;

/// An error caught at a procedure boundary inside the core, which then went on (the front end shows
/// its standard error report naming `procedure` of `owner`).
using ErrorReport =
    std::function<void(const std::exception& e, const std::string& procedure, const std::string& owner)>;

}  // namespace kestrova::app
