/*
 * Converts prize rows between the event record, where up to 12 slots numbered from 1 hold a kind
 * and a count, and plain letter/count lists, and allots those prizes to the ranked teams of a
 * Standings. storePrizes checks every typed row before it touches the record, then packs the "P"
 * rows ahead of the others. assignPrizes makes three passes over positions 1..places: leading
 * places, then flight qualifiers, which overwrite a "P", then category rows, which skip any team
 * already holding a prize. The result maps team number to prize; prizeText formats one prize for
 * printing.
 */
#include "masterpoints/Prizes.h"

#include <algorithm>

#include "app/TextUtil.h"

namespace kestrova::masterpoints {

std::vector<PrizeRow> readPrizes(const events::EventRecord& ev) {
    std::vector<PrizeRow> out;
    // Slot 0 is not read; only the first character of each kind is kept, upper-cased.
    for (int i = 1; i <= 12; ++i) {
        const std::string letter = app::toUpper(app::trim(ev.Prizes[i].Kind));
        // Rows after the first blank kind are never read, so a gap hides everything behind it.
        if (letter.empty()) break;
        out.push_back({letter.substr(0, 1), ev.Prizes[i].Value});
    }
    return out;
}

app::Outcome storePrizes(events::EventRecord& ev, const std::vector<TypedPrizeRow>& rows) {
    // Two lists keep the typed order within each group while every "P" row lands ahead of the
    // rest.
    std::vector<PrizeRow> leading, others;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string category = app::toUpper(app::trim(rows[i].category));
        // The blank test comes before the 12-row limit, so a 13th row that is blank ends the list
        // instead of refusing it.
        if (category.empty()) break;
        const std::string line = std::to_string(i + 1);
        if (i >= 12) return app::Outcome::refused(app::Reason::Invalid, "At most 12 prize rows");
        const auto n = app::parseDouble(rows[i].places);
        if (!n)
            return app::Outcome::refused(app::Reason::Invalid, "NonNumeric Number of Prizes on line " + line);
        // The count is kept in one byte: more than 255 places could not be stored as typed.
        if (*n <= 0 || *n > 255 || *n != static_cast<int>(*n))
            return app::Outcome::refused(app::Reason::Invalid, "Invalid Number of Prizes on line " + line);
        // The checks above leave a whole number from 1 to 255, so the int cast is exact.
        PrizeRow row{category.substr(0, 1), static_cast<int>(*n)};
        (row.letter == "P" ? leading : others).push_back(row);
    }
    // Clearing happens only after every row has passed, so a refusal leaves the record as it was;
    // it also removes old rows beyond the new count.
    for (int i = 1; i <= 12; ++i) ev.Prizes[i] = {};
    // k runs from 1 to at most 12, matching the 1-based slots.
    int k = 1;
    for (const auto* list : {&leading, &others})
        for (const auto& r : *list) ev.Prizes[k++] = {r.letter, static_cast<uint8_t>(r.places)};
    return app::Outcome::done();
}

app::Expected<std::map<int, std::string>> assignPrizes(const std::vector<PrizeRow>& rows, int places,
                                                       const standings::Standings& st,
                                                       const std::map<int, std::string>& categories) {
    // Positions beyond the table are clamped away; a negative count gives no positions at all.
    places = std::clamp(places, 0, standings::kMaxTeams);
    std::map<int, std::string> prize;
    // A team left out of the ranking (missing, or not printed) is at no position.
    auto teamAt = [&](int p) {
        // A result of 0 means no prize-eligible team at position p.
        const int t = st.CompRanked[p];
        return t >= 1 && st.RankTotal[t] > standings::kNotRanked / 2 ? t : 0;
    };

    // The leading places.
    int a = 0;
    // Only the first "P" row sets the leading count; any later "P" row is ignored here and in the
    // category pass.
    for (const auto& r : rows)
        if (r.letter == "P") {
            a = r.places;
            break;
        }
    for (int p = 1; p <= places; ++p) {
        const int t = teamAt(p);
        // Ties are judged by tied rank, so the leading prize can go past position a: with a = 3
        // and teams at positions 3 and 4 both tied 3rd, both get "P".
        if (t >= 1 && st.RankTied[t] >= 1 && st.RankTied[t] <= a) prize[t] = "P";
    }

    // The qualifiers of the flights, counted on from one flight to the next.
    int q[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};
    for (const auto& r : rows) {
        if (r.letter != "1" && r.letter != "2" && r.letter != "3") continue;
        const int f = r.letter[0] - '0';
        if (given[f])
            return app::Outcome::refused(app::Reason::Invalid, "Q" + r.letter + " defined more than once");
        given[f] = true;
        q[f] = r.places;
    }
    if ((given[2] && !given[1]) || (given[3] && !(given[1] && given[2])))
        return app::Outcome::refused(app::Reason::Invalid, "Full qualifiers for Q1,Q2,Q3 undefined");
    // Limits are cumulative: q1 = 4, q2 = 3, q3 = 2 give c1 = 4, c2 = 7, c3 = 9, so positions 1–4
    // get "1", 5–7 "2" and 8–9 "3". An undefined flight adds 0.
    const int c1 = q[1], c2 = c1 + q[2], c3 = c2 + q[3];
    for (int p = 1; p <= places && p <= c3; ++p) {
        const int t = teamAt(p);
        if (t < 1) continue;
        // Qualifiers go by position, not tied rank, and replace any "P" given above.
        prize[t] = p <= c1 ? "1" : p <= c2 ? "2" : "3";
    }

    // The category prizes, best-placed first; the teams of a shared place take it together.
    for (const auto& r : rows) {
        if (r.letter == "P" || r.letter.empty() || r.letter == "1" || r.letter == "2" || r.letter == "3")
            continue;
        int n = r.places;
        // Category prizes are sought only below the leading places.
        int p = a + 1;
        while (p <= places && n >= 1) {
            const int first = teamAt(p);
            int end = p;
            // Extends the group over following positions whose team shares the first team's tied
            // rank; an empty position makes a group of one.
            while (first >= 1 && end + 1 <= places && teamAt(end + 1) >= 1 &&
                   st.RankTied[teamAt(end + 1)] == st.RankTied[first])
                ++end;
            for (int i = p; i <= end; ++i) {
                const int t = teamAt(i);
                if (t < 1 || prize.count(t)) continue;
                auto c = categories.find(t);
                // A team qualifies when its category string contains the row's letter, so category
                // "BC" can win a "B" or a "C" row.
                if (c == categories.end() || c->second.find(r.letter) == std::string::npos) continue;
                prize[t] = r.letter;
                // The whole tied group is handled even after n reaches 0: with n = 1 and two
                // eligible teams tied, both get the prize and n ends at -1.
                --n;
            }
            p = end + 1;
        }
    }
    return prize;
}

std::string prizeText(const std::string& prize) {
    // "2" becomes "2Q"; a letter prize or an empty string is returned unchanged.
    if (!prize.empty() && prize[0] >= '0' && prize[0] <= '9') return prize + "Q";
    return prize;
}

}  // namespace kestrova::masterpoints
