#pragma once
// A library of the system that only some commands need, loaded when first used and kept to the end
// of the run, so that a command that does not use it starts without it.
//
//     static Api api;
//     static platform::LibraryOnce lib({"libfoo.so.1"}, [](platform::SharedLibrary& l) {
//         return l.bind(api.open, "foo_open") && l.bind(api.close, "foo_close") ? "" : l.error();
//     });
//     if (!lib.failure().empty()) fail(lib.failure());
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace kestrova::platform {

class LibraryOnce {
  public:
    /// Takes the functions from the loaded library; "" when it is ready, else the reason.
    using Binder = std::function<std::string(SharedLibrary&)>;
    /// `names`: the library's file names, the usual first.
    LibraryOnce(std::vector<std::string> names, Binder bindAll)
        : names_(std::move(names)), bindAll_(std::move(bindAll)) {}

    /// "" when the library is loaded with its functions, else why not. The first call loads it;
    /// every later one answers the same.
    const std::string& failure() {
        std::call_once(once_, [this] {
            lib_ = std::make_unique<SharedLibrary>(names_);
            if (lib_->loaded())
                failure_ = bindAll_(*lib_);
            else
                failure_ = lib_->error().empty() ? "not found" : lib_->error();
        });
        return failure_;
    }

  private:
    std::vector<std::string> names_;
    Binder bindAll_;
    std::once_flag once_;
    std::unique_ptr<SharedLibrary> lib_;
    std::string failure_;
};

}  // namespace kestrova::platform
