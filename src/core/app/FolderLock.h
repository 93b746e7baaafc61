#pragma once
// The data folder's lock: every program that writes the folder's files holds it while it works, and
// its lock file names that program and its process for the others to say who holds it.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace kestrova::app {

class FolderLock {
  public:
    /// The lock of `folder` (its file "kestrova.lock"), taken in the name of `program`.
    FolderLock(std::filesystem::path folder, std::string program);

    /// Takes the lock, trying again for up to `waitMs` milliseconds while another process holds it;
    /// true when it is held (already or now).
    bool take(int waitMs);
    bool held() const { return lock_ != nullptr; }
    /// After a refused take: the holder as its lock file names it ("kestrova-cli (process 4242)"),
    /// empty when unknown.
    const std::string& holder() const { return holder_; }
    /// After a take refused for another reason than a holder (the file cannot be made): the reason.
    const std::string& error() const { return error_; }
    /// After a refused take: "The data folder F is in use by H" (H "another program" when the lock file
    /// does not say), or "The data folder F cannot be locked: reason".
    std::string refusal() const;

    /// Before a write of a program that started without the lock: takes it, waiting up to `waitMs`, or
    /// throws app::WriteRefused with `refusal()`, saying nothing was saved.
    void requireForWriting(int waitMs);

    /// How long a writer waits for the lock: $KESTROVA_LOCK_WAIT_MS when set (0 to 600000), else 5000.
    static int writerWaitMs();

  private:
    std::filesystem::path folder_;
    std::string program_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::string holder_, error_;
};

}  // namespace kestrova::app
