/*
 * Wraps the platform folder lock. take acquires it once and keeps it, and records the holder or
 * the error when it is refused. refusal turns those into the message that requireForWriting
 * throws.
 */
#include "app/FolderLock.h"

#include <cstdlib>

#include "app/Errors.h"
#include "app/TextUtil.h"

namespace kestrova::app {

FolderLock::FolderLock(std::filesystem::path folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {}

bool FolderLock::take(int waitMs) {
    // Once held, a take returns at once without waiting again.
    if (lock_) return true;
    auto taken = platform::acquireFolderLock(folder_ / "kestrova.lock", program_, waitMs);
    lock_ = std::move(taken.lock);
    // A success clears the holder and error left by an earlier refusal.
    holder_ = lock_ ? "" : taken.holder;
    error_ = lock_ ? "" : taken.error;
    return lock_ != nullptr;
}

std::string FolderLock::refusal() const {
    const std::string folder = "The data folder " + folder_.string();
    // A recorded error takes precedence over any holder name.
    if (!error_.empty()) return folder + " cannot be locked: " + error_;
    return folder + " is in use by " + (holder_.empty() ? std::string("another program") : holder_);
}

void FolderLock::requireForWriting(int waitMs) {
    if (take(waitMs)) return;
    throw WriteRefused(refusal() + ": nothing was saved. Save again when it has finished.");
}

int FolderLock::writerWaitMs() {
    // A value parseInt rejects, or one outside 0 to 600000 such as 900000, falls back to 5000.
    if (const char* w = std::getenv("KESTROVA_LOCK_WAIT_MS"); w && *w)
        if (auto v = parseInt(w); v && *v >= 0 && *v <= 600000) return static_cast<int>(*v);
    return 5000;
}

}  // namespace kestrova::app
