/*
 * Keeps records in a vector where player id n sits at index n-1; readRecord and forEachInUse skip
 * records not in use, and addMember appends and bumps the revision.
 */
#include "players/PlayerLookup.h"

#include "app/TextUtil.h"

namespace kestrova::players {

// Each name is trimmed before joining and the result trimmed again, so a record with only a
// surname gives the surname alone, without a stray space.
std::string MemberRecord::fullName() const {
    return app::trim(app::trim(FirstName) + " " + app::trim(Surname));
}

MemberRecord initialiseMember() { return MemberRecord{}; }

std::optional<MemberRecord> MemoryPlayerLookup::readRecord(int pid) const {
    // Ids are 1-based; 0, negatives and ids past the last record give no record.
    if (pid < 1 || pid > recordCount()) return std::nullopt;
    const auto& r = records_[static_cast<size_t>(pid - 1)];
    if (!r.inUse()) return std::nullopt;
    return r;
}

void MemoryPlayerLookup::forEachInUse(const std::function<void(const MemberRecord&)>& each) const {
    for (const auto& r : records_)
        if (r.inUse()) each(r);
}

int MemoryPlayerLookup::addMember(const MemberRecord& record) {
    records_.push_back(record);
    // The id is the new vector size, so ids run 1..n in the order added; this store never gives 0.
    records_.back().PID = static_cast<int32_t>(records_.size());
    ++revision_;
    return records_.back().PID;
}

}  // namespace kestrova::players
