// calc, imps, legal, vps, vpscale: the scoring engine from the command line. None of them needs the
// data folder.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

#include "Cli.h"
#include "app/Errors.h"
#include "app/QuietPrompter.h"
#include "app/TextUtil.h"
#include "reports/GridWriters.h"
#include "reports/VPScaleReport.h"
#include "scoring/EntryParser.h"
#include "scoring/Scores.h"
#include "scoring/VPScales.h"

namespace kestrova::cli {

namespace {

/// Collects the error reports of a conversion so the command can refuse with them.
class ReportCollector : public app::QuietPrompter {
  public:
    // The icon is dropped; only the text is kept, in the order the reports arrive.
    void message(const std::string& text, app::Icon) override { reports.push_back(text); }
    std::vector<std::string> reports;
};

/// A scale by name, or by its code number (any byte; codes beyond 7 are no scale).
int scaleCode(const std::string& text) {
    // A name is looked up first, trimmed and lower-cased; only text that names no scale is read as
    // a number, and any whole number from 0 to 255 passes. Example: "300" or "x" is refused with
    // the list of names.
    if (const auto* scale = events::vpScaleByCommandName(app::toLower(app::trim(text)))) return scale->code;
    auto n = app::parseInt(text);
    if (!n || *n < 0 || *n > 255) throw Refused("SCALE must be one of " + events::vpScaleCommandNames());
    return static_cast<int>(*n);
}

// decimals above 0 give fixed notation; 0 and -1 both take the shortest general form with up to 15
// significant digits, so 15.0 prints "15" and 12.5 prints "12.5".
std::string number(double v, int decimals) {
    if (decimals > 0) return app::formatFixed(v, decimals);
    char buf[40];
    // v == 0 ? 0.0 : v turns a negative zero into 0.0, so it prints "0" rather than "-0".
    auto written = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v, std::chars_format::general, 15);
    return std::string(buf, written.ptr);
}

}  // namespace

void registerScoringCommands(CLI::App& app, Env& env) {
    {
        auto* cmd = app.add_subcommand("calc", "Score a contract entry as the board score screen reads it");
        auto board = std::make_shared<std::string>();
        auto entry = std::make_shared<std::string>();
        auto us = std::make_shared<bool>(false);
        cmd->add_option("BOARD", *board, "Board number as shown at the table")->required();
        cmd->add_option("ENTRY", *entry, "The typed entry, e.g. 4S=N or 3NX-2E")->required();
        cmd->add_flag("--us", *us, "US style: a trick count is tricks above book");
        cmd->callback([&env, board, entry, us] {
            const int b = toInt(*board, "BOARD");
            // A number or an adjusted score (60/40) is read as the screen reads it, not as a contract.
            const std::string typed = app::trim(*entry);
            // An empty entry counts as numberOnly too, since all_of is true on an empty range.
            const bool numberOnly = std::all_of(typed.begin(), typed.end(), [](char ch) {
                return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+';
            });
            // Text is read as a contract only when it has at least 3 characters, starts with a
            // digit, has no slash and is not only digits and signs. Example: 4S=N is a contract,
            // while 420, 100-, 60/40 and D go to parseEntry.
            const bool contract = typed.size() >= 3 && std::isdigit(static_cast<unsigned char>(typed[0])) &&
                                  typed.find('/') == std::string::npos && !numberOnly;
            // Empty text falls through to the contract path as well.
            if (!typed.empty() && !contract) {
                scoring::EntryOptions options;
                options.usStyle = *us;
                // parseEntry gets the entry as typed, untrimmed; only the tests above use the
                // trimmed copy.
                auto parsed = scoring::parseEntry(*entry, b, options);
                if (!parsed) throw Refused(parsed.refusal().message);
                // Any parsed kind other than Score is refused.
                if (parsed->kind != scoring::ParsedEntry::Kind::Score)
                    throw Refused(*entry + " is not a score");
                env.out << "score=" << parsed->score << "\n";
                return;
            }
            // A non-empty message from the contract scorer is a refusal; otherwise score,
            // contract, declarer, result and lead are printed on one line.
            const scoring::ContractEntry e = scoring::scoreContractEntry(b, *entry, *us);
            if (!e.message.empty()) throw Refused(e.message);
            env.out << "score=" << e.score << " contract=" << scoring::contractText(e.contractCode)
                    << " declarer=" << e.decoded.declarer << " result=" << e.decoded.result
                    << " lead=" << app::trim(scoring::leadText(e.leadCode)) << "\n";
        });
    }
    {
        auto* cmd = app.add_subcommand("imps", "IMPs for a score difference");
        auto diff = std::make_shared<std::string>();
        cmd->add_option("DIFF", *diff, "Score difference")->required();
        cmd->callback([&env, diff] { env.out << scoring::impsForDifference(toInt(*diff, "DIFF")) << "\n"; });
    }
    {
        auto* cmd = app.add_subcommand("legal", "Whether a score is a legal duplicate score on a board");
        auto score = std::make_shared<std::string>();
        auto board = std::make_shared<std::string>();
        auto anyVul = std::make_shared<bool>(false);
        cmd->add_option("SCORE", *score, "North-South score")->required();
        cmd->add_option("BOARD", *board, "Board number")->required();
        cmd->add_flag("--any-vul", *anyVul, "Allow any vulnerability (Omit Vulny Check)");
        cmd->callback([&env, score, board, anyVul] {
            // Prints yes or no; the score is taken as North-South's.
            const bool ok = scoring::isLegalScore(toInt(*score, "SCORE"), toInt(*board, "BOARD"), *anyVul);
            env.out << (ok ? "yes" : "no") << "\n";
        });
    }
    {
        auto* cmd =
            app.add_subcommand("vps", "Victory points of a match margin: the team's, then its opponents'");
        auto scale = std::make_shared<std::string>();
        auto boards = std::make_shared<std::string>();
        auto margin = std::make_shared<std::string>();
        auto shortMatch = std::make_shared<bool>(false);
        auto bam = std::make_shared<bool>(false);
        cmd->add_option("--scale", *scale, events::vpScaleCommandNames())->required();
        cmd->add_option("--boards", *boards, "Boards in the match")->required();
        cmd->add_flag("--short", *shortMatch, "A short (triple) match");
        cmd->add_flag("--bam", *bam, "Point-a-board scoring: the margin is in board points");
        cmd->add_option("MARGIN", *margin, "The team's IMP margin")->required();
        cmd->callback([&env, scale, boards, margin, shortMatch, bam] {
            const int code = scaleCode(*scale);
            // A scale needs a match of at least one board.
            const int b = intArg(*boards, "BOARDS", 1, 255);
            // The margin may be fractional, and it is trimmed before parsing.
            const auto m = app::parseDouble(app::trim(*margin));
            if (!m) throw Refused("MARGIN must be a number");
            ReportCollector reports;
            const int method = *bam ? scoring::MethodPointABoard : scoring::MethodImps;
            const auto vps = scoring::impsToVPs(*m, b, *shortMatch, method, code, app::reportingTo(reports));
            // A missing result is blamed on the short form when --short was given, and otherwise
            // on the scale.
            if (!vps) {
                if (*shortMatch)
                    throw Refused("The " + scoring::vpScaleShortName(code) +
                                  " scale has no short-match form");
                throw Refused("No VP Scale Set");
            }
            // A conversion that reported an error has no result to print.
            if (!reports.reports.empty()) throw Refused(reports.reports.front());
            // Two decimals for the ScaleWBFC and ScaleWBFD codes and none for other scales; --bam
            // overrides either with -1, the general form, so fractional board-point results keep
            // their digits.
            int decimals = code == scoring::ScaleWBFC || code == scoring::ScaleWBFD ? 2 : 0;
            if (*bam) decimals = -1;
            env.out << number(vps->team, decimals) << " " << number(vps->opponents, decimals) << "\n";
        });
    }
    {
        auto* cmd = app.add_subcommand("vpscale", "Print a VP scale");
        auto scale = std::make_shared<std::string>();
        auto boards = std::make_shared<std::string>();
        auto shortBoards = std::make_shared<std::string>("0");
        auto format = std::make_shared<std::string>("text");
        auto bam = std::make_shared<bool>(false);
        cmd->add_option("--scale", *scale, events::vpScaleCommandNames())->required();
        cmd->add_option("--boards", *boards, "Boards per match")->required();
        cmd->add_option("--short-boards", *shortBoards, "Boards per short (triple) match");
        cmd->add_option("--format", *format, "text or csv")->check(CLI::IsMember({"text", "csv"}));
        cmd->add_flag("--bam", *bam, "Point-a-board scoring");
        cmd->callback([&env, scale, boards, shortBoards, format, bam] {
            const int code = scaleCode(*scale);
            // Unlike vps, BOARDS may be 0 here; SHORT-BOARDS defaults to "0".
            const int b = intArg(*boards, "BOARDS", 0, 255);
            const int s = intArg(*shortBoards, "SHORT-BOARDS", 0, 255);
            // For ScaleWBFC, the larger of the boards and half the short boards must be within the
            // tabled limit. Example: --boards 10 --short-boards 40 is checked as 20.
            if (code == scoring::ScaleWBFC && std::max(b, s / 2) > scoring::wbfContinuousMaxBoards())
                throw Refused("The WBF-C scale is tabled for matches of at most " +
                              std::to_string(scoring::wbfContinuousMaxBoards()) + " boards");
            const int method = *bam ? scoring::MethodPointABoard : scoring::MethodImps;
            const reports::VPScaleGrid result = reports::vpScaleGrid(method, code, b, s);
            // A grid that is not ok is refused with its message; otherwise it is rendered as CSV
            // or as text.
            if (!result.ok()) throw Refused(result.message);
            env.out << reports::renderGrid(*result.grid,
                                           *format == "csv" ? reports::Format::Csv : reports::Format::Text);
        });
    }
}

}  // namespace kestrova::cli
