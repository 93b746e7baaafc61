/*
 * Answers questions about the victory point scales from one fixed table of eight entries kept in
 * list order; lookups scan it linearly and give nullptr, "" or 0 for a code or name that no entry
 * has.
 */
#include "events/VPScaleCodes.h"

#include <array>

namespace kestrova::events {

namespace {

// In list order. The IRL scale keeps its older CBAI name in the event list and the confirmation.
constexpr std::array<VPScaleInfo, 8> kScales = {{
    {ScaleWBFD, "WBF-D", "wbf-d", "WBF Discrete", "WBF-D VPs", "->WBF-DVPs", " WBF-D VP Scale", 20, 10,
     14.0f},
    {ScaleWBFC, "WBF-C", "wbf-c", "WBF Continuous", "WBF-C VPs", "->WBF-CVPs", " WBF-C VP Scale", 20, 10,
     14.0f},
    {ScaleSBU, "SBU", "sbu", "SBU", "SBU VPs", "->SBUVPs", " SBU VP Scale", 20, 10, 14.0f},
    {ScaleIRL, "IRL", "irl", "IRL", "IRL VPs", "->CBAIVPs", " CBAI VP Scale", 25, 15, 18.0f},
    {ScaleACBL20, "ACBL20", "acbl20", "ACBL20", "ACBL20VPs", "->ACBL20VPs", " ACBL20 VP Scale", 20, 10,
     14.0f},
    {ScaleACBL30, "ACBL30", "acbl30", "ACBL30", "ACBL30VPs", "->ACBL30VPs", " ACBL30 VP Scale", 30, 15,
     18.0f},
    {ScaleEBU, "EBU", "ebu", "EBU pre-1/9/13", "EBU VPs", "->EBUVPs", " EBU VP Scale", 20, 10, 14.0f},
    {ScaleWBF, "WBF", "wbf", "WBF pre-2013", "WBF VPs", "->WBFVPs", " WBF VP Scale", 25, 15, 18.0f},
}};

}  // namespace

// File bytes may hold any value, so a code matching no entry gives nullptr.
const VPScaleInfo* vpScaleInfo(int code) {
    for (const auto& s : kScales)
        if (s.code == code) return &s;
    return nullptr;
}

// Exact, case-sensitive comparison: "EBU" finds nothing, while "ebu" finds the EBU entry.
const VPScaleInfo* vpScaleByCommandName(std::string_view name) {
    for (const auto& s : kScales)
        if (name == s.commandName) return &s;
    return nullptr;
}

// A view of the static table, valid for the whole run.
std::span<const VPScaleInfo> vpScalesInListOrder() { return kScales; }

std::string vpScaleShortName(int code) {
    const auto* s = vpScaleInfo(code);
    return s ? s->shortName : "";
}

int vpScaleFullScore(int code) {
    const auto* s = vpScaleInfo(code);
    return s ? s->fullScore : 0;
}

// lastSeparator goes only before the final name; with the defaults the result is wbf-d, wbf-c,
// sbu, irl, acbl20, acbl30, ebu or wbf.
std::string vpScaleCommandNames(std::string_view separator, std::string_view lastSeparator) {
    std::string out;
    for (size_t i = 0; i < kScales.size(); ++i) {
        if (i > 0) out += i + 1 == kScales.size() ? lastSeparator : separator;
        out += kScales[i].commandName;
    }
    return out;
}

}  // namespace kestrova::events
