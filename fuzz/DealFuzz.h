#pragma once
// Shared check of the deal-file fuzz targets: whatever the bytes, the reader returns; a board it calls
// sound is a whole deal; every problem names a board of the set or the
// file; the diagrams of whatever was read can be printed. (A sound board may still carry a problem of
// its optimum results or of being given twice.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "deals/DealPrint.h"
#include "deals/Deals.h"

namespace kestrova::fuzz {

inline void checkDealReader(deals::DealSet (*reader)(std::string_view), const uint8_t* data, size_t size) {
    using namespace kestrova::deals;
    DealSet set = reader(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& p : set.problems)
        if (p.board < 0 || p.board > kMaxBoards) __builtin_trap();
    for (int b = 1; b <= kMaxBoards; ++b) {
        if (!set.sound(b)) continue;
        std::array<int, 52> seen{};
        for (int hand = 0; hand < 4; ++hand) {
            size_t cards = 0;
            for (int suit = 0; suit < 4; ++suit) {
                const std::string& h = set.holding(4 * hand + suit, b);
                if (h == "-") continue;
                for (char c : h) {
                    size_t rank = std::string_view("AKQJT98765432").find(c);
                    if (rank == std::string_view::npos) __builtin_trap();
                    if (seen[static_cast<size_t>(suit) * 13 + rank]++) __builtin_trap();
                    ++cards;
                }
            }
            if (cards != 13) __builtin_trap();
        }
    }
    (void)printDealTXT(set, set.firstBoard, set.lastBoard, 3, false);
    if (set.firstBoard >= 1) (void)printDealHTM(set, set.firstBoard);
}

}  // namespace kestrova::fuzz
