#pragma once
// The byte layout of the members-file record, in one place: describeMember walks every field in file
// order, telling the visitor its offset, its type and its name:
//   v.num(offset, field, name)            16/32-bit integers and bytes, little-endian
//   v.text(offset, width, field, name)    fixed-width Windows-1252 text, space-padded
//   v.fill(offset, width, byte, name)     reserved bytes, always written as `byte`
#include <cstddef>

#include "players/PlayerLookup.h"

namespace kestrova::players::layout {

inline constexpr size_t kMemberRecordLength = 263;

template <class V, class R>
void describeMember(V& v, R& r) {
    v.fill(0, 2, 0, "reserved");
    v.text(2, 1, r.RecordStatus, "RecordStatus");
    v.text(3, 11, r.FirstName, "FirstName");
    v.fill(14, 6, 0, "reserved");
    v.text(20, 16, r.Surname, "Surname");
    v.fill(36, 4, 0, "reserved");
    v.text(40, 4, r.Tag, "Tag");
    v.num(44, r.Handicap, "Handicap");
    v.text(46, 8, r.NBONumber, "NBONumber");
    v.fill(54, 3, 0, "reserved");
    v.text(57, 20, r.House, "House");
    v.text(77, 8, r.PostCode, "PostCode");
    v.text(85, 16, r.TelHome, "TelHome");
    v.text(101, 16, r.TelMobile, "TelMobile");
    v.text(117, 50, r.Email, "Email");
    v.text(167, 8, r.NGSGrade, "NGSGrade");
    v.text(175, 1, r.ClubMember, "ClubMember");
    v.fill(176, 1, ' ', "reserved");
    v.num(177, r.PID, "PID");
    v.num(181, r.GradeBand, "GradeBand");
    v.text(182, 30, r.Notes, "Notes");
    v.num(212, r.EmailResults, "EmailResults");
    v.fill(213, 1, 0, "reserved");
    v.num(214, r.MPRank, "MPRank");
    v.text(216, 1, r.StratLevel, "StratLevel");
    v.text(217, 27, r.Partner, "Partner");
    v.text(244, 19, r.County, "County");
}

}  // namespace kestrova::players::layout
