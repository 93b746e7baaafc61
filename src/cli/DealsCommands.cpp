// deals: attach a dealing program's file to a session, show a session's hand diagrams, check a file.
#include <memory>

#include "Cli.h"
#include "app/TextUtil.h"
#include "deals/DealPrint.h"
#include "deals/SessionDeals.h"
#include "events/EventList.h"

namespace kestrova::cli {

namespace {

// An empty --session means session 1 and is not checked against the event's session count; a typed
// number must lie from 1 to that count, so "3" in an event of two sessions is refused.
int sessionArg(events::EventStore& store, int slot, const std::string& text) {
    int count = deals::sessionCount(store.slot(slot).event);
    return text.empty() ? 1 : intArg(text, "SESSION", 1, count);
}

// "A-B" or "A": the boards to show.
std::pair<int, int> boardRange(const std::string& text) {
    // Without a dash the text is one board, so "7" gives boards 7 to 7.
    auto dash = text.find('-');
    if (dash == std::string::npos) {
        int b = intArg(text, "BOARDS", 1, deals::kMaxBoards);
        return {b, b};
    }
    // Each side is trimmed, and the second side's lower bound is the first number, so "3 - 5"
    // gives {3, 5} while "5-3" is refused.
    int a = intArg(app::trim(text.substr(0, dash)), "BOARDS", 1, deals::kMaxBoards);
    int b = intArg(app::trim(text.substr(dash + 1)), "BOARDS", a, deals::kMaxBoards);
    return {a, b};
}

// Holdings are indexed 4 * hand + suit with hands in N, E, S, W order; East's third suit is
// holding(6, b). Suits are joined by dots and each hand is led by two spaces and its letter.
std::string handsLine(const deals::DealSet& set, int b) {
    std::string line;
    for (int hand = 0; hand < 4; ++hand) {
        line += std::string("  ") + "NESW"[hand] + " ";
        for (int suit = 0; suit < 4; ++suit) line += (suit ? "." : "") + set.holding(4 * hand + suit, b);
    }
    return line;
}

}  // namespace

void registerDealsCommands(CLI::App& app, Env& env) {
    auto* deals = app.add_subcommand("deals", "Hand records: deal files of the sessions");
    // A bare "deals" with no subcommand is bad usage.
    deals->require_subcommand(1);

    {
        auto* attach = deals->add_subcommand("attach",
                                             "Copy a deal file (pbn, dlm, dup, bri) to the Deals folder "
                                             "and attach it to a session");
        // The values live in shared pointers captured by the callback, so the parser's targets
        // outlive this function.
        auto slot = std::make_shared<std::string>(), session = std::make_shared<std::string>(),
             file = std::make_shared<std::string>();
        attach->add_option("SLOT", *slot)->required();
        attach->add_option("--session", *session, "The session (default 1)");
        attach->add_option("FILE", *file)->required()->check(notEmpty());
        attach->callback([&env, slot, session, file] {
            int s = slotArg(*slot);
            // The slot is checked before any file is copied, so a bad event leaves the Deals
            // folder untouched.
            openEvent(env, s);
            World& w = env.world();
            int n = sessionArg(w.store(), s, *session);
            auto name = deals::importDealFile(w.ctx().programFolder, *file);
            // Nothing is attached when the copy is refused.
            if (!name) throw Refused(name.refusal().message);
            deals::setSessionDeal(w.store(), s, n, *name);
            events::saveEvent(w.store(), s);
            // The copied file is read again only to report its board range; its problems go to
            // stderr without refusing.
            auto set = deals::readDeals(deals::dealPath(w.ctx().programFolder, *name));
            env.out << "Session " << n << ": " << *name << " (boards " << set.firstBoard << " to "
                    << set.lastBoard << ")\n";
            for (const auto& p : set.problemLines()) env.err << p << "\n";
        });
    }
    {
        auto* show = deals->add_subcommand("show", "Print the hand diagrams of a session's deal file");
        auto slot = std::make_shared<std::string>(), session = std::make_shared<std::string>(),
             boards = std::make_shared<std::string>(), format = std::make_shared<std::string>("txt");
        show->add_option("SLOT", *slot)->required();
        show->add_option("--session", *session, "The session (default 1)");
        show->add_option("--boards", *boards, "The boards A-B (default: the file's)");
        show->add_option("--format", *format, "txt or htm")->check(CLI::IsMember({"txt", "htm"}));
        show->callback([&env, slot, session, boards, format] {
            // Set before the first world() call, so the command takes no lock and the store never
            // writes.
            env.readOnly = true;
            int s = slotArg(*slot);
            openEvent(env, s);
            World& w = env.world();
            int n = sessionArg(w.store(), s, *session);
            auto names = deals::sessionDealNames(w.store(), s);
            auto set = deals::sessionDeals(w.ctx().programFolder, w.store(), s, n);
            // A first board of 0 means the session's file gave no boards.
            if (!set.firstBoard) {
                for (const auto& p : set.problemLines()) env.err << p << "\n";
                throw Refused("No hands to show for session " + std::to_string(n));
            }
            // A given --boards range is not clipped to the file's: the htm loop skips boards the
            // set lacks, and the text printer gets the range as typed.
            auto [first, last] =
                boards->empty() ? std::pair{set.firstBoard, set.lastBoard} : boardRange(*boards);
            if (*format == "htm") {
                env.out << "<HTML><BODY>\n";
                for (int b = first; b <= last; ++b)
                    if (set.present(b)) env.out << deals::printDealHTM(set, b) << "<BR>\n";
                env.out << "</BODY></HTML>\n";
            } else {
                env.out << "DealFile - "
                        << deals::dealPath(w.ctx().programFolder, names[static_cast<size_t>(n - 1)]).string()
                        << "\n"
                        << deals::printDealTXT(set, first, last, 3, false);
            }
            for (const auto& p : set.problemLines()) env.err << p << "\n";
        });
    }
    {
        auto* check = deals->add_subcommand("check",
                                            "Read a deal file and print every board's hands or its problems "
                                            "(exit 1 when there are any)");
        auto file = std::make_shared<std::string>();
        check->add_option("FILE", *file)->required()->check(notEmpty());
        check->callback([&env, file] {
            // Works on any file path and never builds the world, so it needs no event and no lock.
            auto set = deals::readDeals(*file);
            env.out << "Boards " << set.firstBoard << " to " << set.lastBoard << "\n";
            // Every possible board number is tried and only those present are printed; a present
            // but unsound deal is printed without hands.
            for (int b = 1; b <= deals::kMaxBoards; ++b) {
                if (!set.present(b)) continue;
                env.out << "Board " << b << (set.sound(b) ? handsLine(set, b) : "  not a sound deal") << "\n";
            }
            // Unlike attach and show, problems go to stdout here, and any problem turns into exit
            // code 1 through the refusal below.
            for (const auto& p : set.problemLines()) env.out << p << "\n";
            if (!set.problems.empty())
                throw Refused(std::to_string(set.problems.size()) + " problem(s) in " + *file);
        });
    }
}

}  // namespace kestrova::cli
