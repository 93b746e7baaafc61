#pragma once
// Turns a members-file record into its exact 263 bytes and back.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "players/MemberLayout.h"
#include "players/PlayerLookup.h"

namespace kestrova::players {

using MemberBytes = std::array<uint8_t, layout::kMemberRecordLength>;

/// The record's bytes: texts encoded to Windows-1252, cut to their width and padded with spaces.
MemberBytes encodeMember(const MemberRecord& r);
/// The same bytes written straight into `out`, every byte of it (a file built in memory needs no copy).
void encodeMemberInto(const MemberRecord& r, std::span<uint8_t, layout::kMemberRecordLength> out);
/// The record of 263 bytes (throws std::invalid_argument for another length); texts trimmed.
MemberRecord decodeMember(std::span<const uint8_t> bytes);
/// The fields a search looks at and a player list shows (record status, first name, surname, tag, NBO
/// number, club member, player id) as decodeMember decodes them, the texts as views: into the record's
/// own bytes when a field is plain ASCII (nothing copied), else into `spare` (the field converted).
/// Valid while both live.
struct MemberKeyViews {
    std::string_view status, firstName, surname, tag, number, clubMember;
    int32_t pid = 0;
    bool inUse() const { return status == "N"; }
};
MemberKeyViews memberKeyViews(std::span<const uint8_t, layout::kMemberRecordLength> bytes,
                              std::array<std::string, 6>& spare);
/// Where a text field lies in a record.
struct FieldSpan {
    size_t at = 0, width = 0;
};
/// Where the fields a search looks at lie in a record, for tests on the bytes themselves.
struct MemberKeyFields {
    FieldSpan status, firstName, surname, tag, number;
};
const MemberKeyFields& memberKeyFields();
/// Checks that the layout covers the record exactly once, field after field; the problems found.
std::vector<std::string> checkMemberLayout();
/// `text` as a field `width` bytes wide keeps it: encoded, cut and trimmed, back in UTF-8.
std::string fitField(const std::string& text, size_t width);

}  // namespace kestrova::players
