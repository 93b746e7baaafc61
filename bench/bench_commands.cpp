// Whole commands as a user runs them, each beside its floor in the same run, with the ratio:
//   - `players import` of a 100,000-line CSV whose every line raises a warning (a tag already used),
//     against the same import of a file without warnings;
//   - `players list --search TEXT` on 100,000 players, against `grep -a -i -c TEXT` of the same members
//     file (read whole, as text, in any case), and against the program's start (`kestrova-cli
//     --version`: loading its libraries and parsing its command line) followed by that grep;
//   - events built by `events create` at the table limit in every shape of sections, each opened by
//     `draw` and `standings` (every event that can be created must open).
// Times are the wall time of the whole process and the processor time it used; each command runs
// `--runs` times (default 3) and the best run counts.
// Run: make bench JOBS=2 && build-bench/bench/bench_commands [--runs N]
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Timing {
    double wallMs = 1e300, cpuMs = 1e300;
    int code = 0;
};

double childCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return 1000.0 * (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)) +
           (static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec)) / 1000.0;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Where the commands' output goes: a file, as a user's terminal or a redirection takes it. Not
// /dev/null: grep stops at its first match when it sees its output thrown away, and would not read the
// file it is the floor for.
std::string outputFile() {
    return (fs::temp_directory_path() / "kestrova-bench-commands-output.txt").string();
}

// Runs `command` (its output written to outputFile()) `runs` times after `before` each time; the best
// run.
Timing best(const std::string& command, int runs, const std::string& before = "") {
    Timing t;
    for (int i = 0; i < runs; ++i) {
        if (!before.empty() && std::system(before.c_str()) != 0)
            std::fprintf(stderr, "failed: %s\n", before.c_str());
        const double cpu0 = childCpuMs();
        const auto wall0 = std::chrono::steady_clock::now();
        const int status = std::system((command + " >" + quoted(outputFile()) + " 2>&1").c_str());
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
        t.wallMs = std::min(t.wallMs, wall);
        t.cpuMs = std::min(t.cpuMs, childCpuMs() - cpu0);
        t.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return t;
}

void row(const char* what, const Timing& t) {
    std::printf("  %-58s %9.1f ms wall %9.1f ms cpu  (exit %d)\n", what, t.wallMs, t.cpuMs, t.code);
}

// The ratio of the wall times, which the verdict goes by, and of the processor times (steadier on a
// busy machine).
void ratio(const char* what, const Timing& a, const Timing& floor, double within) {
    const double r = a.wallMs / floor.wallMs, cpu = a.cpuMs / std::max(floor.cpuMs, 0.001);
    std::printf("  %-58s %9.2fx wall %8.2fx cpu  (wanted within %.0fx: %s)\n", what, r, cpu, within,
                r <= within ? "yes" : "NO");
}

// Two commands run one after the other.
Timing plus(const Timing& a, const Timing& b) { return {a.wallMs + b.wallMs, a.cpuMs + b.cpuMs, 0}; }

// A four-character tag of its own for every player, or the same tag for all.
std::string tagOf(int i, bool unique) {
    if (!unique) return "DUP";
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string t(4, '0');
    for (int k = 3; k >= 0; --k, i /= 36) t[static_cast<size_t>(k)] = digits[i % 36];
    return t;
}

void writeCsv(const fs::path& file, int players, bool uniqueTags) {
    static const char* firsts[] = {"John", "Mary", "Peter", "Anne", "David", "Susan", "Michael", "Helen"};
    static const char* stems[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Evans", "Walker", "Wright"};
    std::ofstream out(file, std::ios::binary);
    out << "EBU,FIRSTNAME,SURNAME,TAG,COUNTY,HOUSE,PC,EMAIL,STATUS\r\n";
    unsigned seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8); };
    for (int i = 1; i <= players; ++i)
        out << 100000 + i << ',' << firsts[next() % 8] << ',' << stems[next() % 8] << next() % 20000 << ','
            << tagOf(i, uniqueTags) << ",YOR," << i << " High Street,YO1 1AA,p" << i << "@example.org,Y\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    const std::string cli = KESTROVA_CLI;
    const fs::path dir = fs::temp_directory_path() / "kestrova-bench-commands";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int players = 100000;

    // ---- the import, with and without a warning on every line -------------------------------------
    writeCsv(dir / "clean.csv", players, true);
    writeCsv(dir / "warnings.csv", players, false);
    const fs::path home = dir / "home";
    const std::string base = quoted(cli) + " --home " + quoted(home.string()) + " --yes ";
    const std::string fresh = "rm -rf " + quoted(home.string()) + " && mkdir -p " + quoted(home.string());
    std::printf("players import of %d lines (%d runs, best):\n", players, runs);
    const Timing clean =
        best(base + "players import --replace " + quoted((dir / "clean.csv").string()), runs, fresh);
    row("without warnings", clean);
    const Timing warned =
        best(base + "players import --replace " + quoted((dir / "warnings.csv").string()), runs, fresh);
    row("a warning on every line (tag duplicated)", warned);
    ratio("with warnings / without", warned, clean, 2);

    // ---- one search as a command, and grep on the same file -----------------------------------------
    // The members file of the clean import stays for the searches.
    std::system((fresh + " && " + base + "players import --replace " + quoted((dir / "clean.csv").string()) +
                 " >/dev/null 2>&1")
                    .c_str());
    fs::path members;
    for (auto& e : fs::recursive_directory_iterator(home))
        if (e.path().extension() == ".dat" && fs::file_size(e.path()) > 1000000) members = e.path();
    std::printf("\nplayers list --search on %d players (%s, %.1f MB):\n", players, members.filename().c_str(),
                members.empty() ? 0.0 : static_cast<double>(fs::file_size(members)) / 1e6);
    // grep stops at the first match in a file it takes for binary (it reports "Binary file matches"):
    // -a makes it read the whole file as text, and -i matches any case, as the search does.
    // Any command pays the program's start first: the libraries it is linked with are loaded and bound.
    const Timing start = best(quoted(cli) + " --version", runs);
    row("kestrova-cli --version (the program's start)", start);
    for (const char* text : {"walker1", "wa", "1000"}) {
        const Timing grep = best("grep -a -i -c " + quoted(text) + " " + quoted(members.string()), runs);
        const Timing search = best(base + "players list --search " + quoted(text), runs);
        const std::string a = std::string("grep -a -i -c ") + text,
                          b = std::string("players list --search ") + text;
        row(a.c_str(), grep);
        row(b.c_str(), search);
        ratio("search / grep", search, grep, 3);
        ratio("search / (program start + grep)", search, plus(start, grep), 3);
    }

    // ---- every event that can be created opens ------------------------------------------------------
    std::printf("\nevents create at the limit of 500 tables in play, then draw and standings:\n");
    struct Shape {
        int sections, tables;
    };
    for (Shape s : {Shape{5, 50}, Shape{3, 83}, Shape{10, 25}, Shape{4, 62}, Shape{2, 99}, Shape{19, 13}}) {
        std::string args = "events create --rounds 3 --boards 4";
        for (int i = 0; i < s.sections; ++i)
            args += " --section S" + std::to_string(i) + "a/S" + std::to_string(i) +
                    "b:" + std::to_string(s.tables);
        const std::string control = std::to_string(2 * s.sections + 1);
        std::system(fresh.c_str());
        const Timing made = best(base + args, 1);
        const Timing drawn = best(base + "draw " + control, 1);
        const Timing ranked = best(base + "standings " + control, 1);
        std::printf(
            "  %2d sections of %2d tables (%3d teams): create exit %d, draw exit %d (%.0f ms), standings "
            "exit %d (%.0f ms)  %s\n",
            s.sections, s.tables, 2 * s.sections * s.tables, made.code, drawn.code, drawn.wallMs, ranked.code,
            ranked.wallMs, made.code == 0 && drawn.code == 0 && ranked.code == 0 ? "opens" : "DOES NOT OPEN");
    }
    {
        std::system(fresh.c_str());
        std::string args = "events create --rounds 3 --boards 4";
        for (int i = 0; i < 5; ++i)
            args += " --section S" + std::to_string(i) + "a/S" + std::to_string(i) + "b:51";
        const Timing refused = best(base + args, 1);
        std::printf(
            "   5 sections of 51 tables (510 teams): create exit %d (refused: Max Tables (500) exceeded)\n",
            refused.code);
    }
    fs::remove_all(dir);
    fs::remove(outputFile());
    return 0;
}
