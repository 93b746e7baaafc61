// The picture of the history report: each team's place after every round, as SVG for the web page
// and as PNG for a file, both drawn here without any graphics library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/TextUtil.h"
#include "reports/TableReports.h"

namespace kestrova::reports {

namespace {

// The ten line colours; chartPens adds dashes, then darker shades, for more teams.
constexpr std::array<uint32_t, 10> kColours = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd,
                                               0x8c564b, 0xe377c2, 0x17becf, 0xbcbd22, 0x7f7f7f};

/// The gaps of a dash as lengths drawn and left out in turn (in pixels); empty for a solid line.
std::vector<int> dashPattern(ChartPen::Dash d) {
    // Canvas::line walks this list cyclically, drawing through even entries and skipping odd ones,
    // so Dashed draws 8 px and leaves 4 out; a pen whose dash matches no case gets an empty list
    // and a solid line.
    switch (d) {
        case ChartPen::Dashed:
            return {8, 4};
        case ChartPen::Dotted:
            return {2, 3};
        case ChartPen::DashDot:
            return {8, 3, 2, 3};
        case ChartPen::DashDotDot:
            return {8, 3, 2, 3, 2, 3};
        default:
            return {};
    }
}

// Keeps only the low 24 bits and pads to six lowercase hex digits, so 0x1f77b4 gives "#1f77b4" and
// 0xff gives "#0000ff"; the SVG stroke and label fill use this form.
std::string hex(uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", rgb & 0xFFFFFFu);
    return buf;
}

/// Where a round and a place fall in a picture of the given size and margins.
struct Frame {
    double left, top, right, bottom;
    int rounds, places;
    // Spreads rounds evenly from left to right: with left 50, right 730 and 5 rounds, round 3
    // falls at 50 + 680 * 2 / 4 = 390. A single round is centred, which also keeps rounds - 1 from
    // being zero in the division.
    double x(int round) const {
        if (rounds <= 1) return (left + right) / 2;
        return left + (right - left) * (round - 1) / (rounds - 1);
    }
    // Place 1 sits at the top and higher places lie lower, on the same even spacing; a single
    // place is centred.
    double y(int place) const {
        if (places <= 1) return (top + bottom) / 2;
        return top + (bottom - top) * (place - 1) / (places - 1);
    }
};

// Every SVG coordinate is written with one decimal place.
std::string num(double v) { return app::formatFixed(v, 1); }

}  // namespace

std::vector<ChartPen> chartPens(size_t lines) {
    std::vector<ChartPen> pens;
    pens.reserve(lines);
    constexpr size_t kDashes = 5;
    for (size_t i = 0; i < lines; ++i) {
        // Which group of ten lines this is; each group reuses the ten colours.
        const size_t round = i / kColours.size();
        ChartPen p;
        p.dash = static_cast<ChartPen::Dash>(round % kDashes);
        // Past every colour in every dash: the colours again, darker by a fifth each time.
        const uint32_t base = kColours[i % kColours.size()];
        const double keep = 1.0 - 0.2 * static_cast<double>(std::min<size_t>(round / kDashes, 3));
        for (int shift : {16, 8, 0}) {
            // Scales one 8-bit channel and rounds it, e.g. 0xd6 (214) * 0.8 = 171.2 becomes 171,
            // then ORs it back into its byte position.
            const auto channel = static_cast<uint32_t>(std::lround(((base >> shift) & 0xFF) * keep));
            p.rgb |= channel << shift;
        }
        pens.push_back(p);
    }
    return pens;
}

std::string rankChartSvg(const RankChart& c) {
    // The height grows 12 px per team within 300..4000: 10 teams give 220, raised to 300; 50 teams
    // give 720.
    const int width = 800, height = std::clamp(120 + 12 * c.teams, 300, 4000);
    // The max(..., 1) keeps at least one round and one place, so x() and y() stay defined for an
    // empty chart.
    const Frame f{50, 30, width - 70.0, height - 40.0, std::max(c.rounds, 1), std::max(c.teams, 1)};
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
                    " " + std::to_string(height) + "\" font-family=\"Arial\" font-size=\"11\">\n";
    s += "<title>Place after each round</title>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // Rounds along the foot, places down the left side.
    for (int r = 1; r <= c.rounds; ++r) {
        // A light grey grid line for each round, with the round's number 18 px under the foot.
        s += "<line x1=\"" + num(f.x(r)) + "\" y1=\"" + num(f.top) + "\" x2=\"" + num(f.x(r)) + "\" y2=\"" +
             num(f.bottom) + "\" stroke=\"#dddddd\"/>\n";
        s += "<text x=\"" + num(f.x(r)) + "\" y=\"" + num(f.bottom + 18) + "\" text-anchor=\"middle\">" +
             std::to_string(r) + "</text>\n";
    }
    // Keeps the place labels to about twenty: 45 teams give step 2 and labels 1, 3, 5, ...; under
    // 40 teams every place is labelled.
    const int step = std::max(1, c.teams / 20);
    for (int p = 1; p <= c.teams; p += step)
        s += "<text x=\"" + num(f.left - 8) + "\" y=\"" + num(f.y(p) + 4) + "\" text-anchor=\"end\">" +
             std::to_string(p) + "</text>\n";
    s += "<text x=\"" + num((f.left + f.right) / 2) + "\" y=\"" + num(f.top - 12) +
         "\" text-anchor=\"middle\">Place after each round</text>\n";
    // Both the SVG and the PNG call chartPens with the line count and walk the lines in the same
    // order, so a team keeps its colour and dash in both pictures.
    const auto pens = chartPens(c.lines.size());
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const auto& l = c.lines[i];
        const std::string colour = hex(pens[i].rgb);
        std::string dashes;
        // Joins the gaps with spaces, e.g. "8 3 2 3" for DashDot; an empty result leaves
        // stroke-dasharray out.
        for (int d : dashPattern(pens[i].dash)) dashes += (dashes.empty() ? "" : " ") + std::to_string(d);
        std::string points;
        int lastRound = 0, lastPlace = 0;
        for (int r = 1; r <= static_cast<int>(l.places.size()); ++r) {
            const int p = l.places[static_cast<size_t>(r - 1)];
            // A place of 0 or less means no place for that round. The point is skipped, so the
            // polyline joins the neighbouring placed rounds directly.
            if (p <= 0) continue;
            points += (points.empty() ? "" : " ") + num(f.x(r)) + "," + num(f.y(p));
            lastRound = r;
            lastPlace = p;
        }
        // A team with no placed round gets neither a line nor a label.
        if (lastRound == 0) continue;
        s += "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"" +
             (dashes.empty() ? "" : " stroke-dasharray=\"" + dashes + "\"") + " points=\"" + points +
             "\"/>\n";
        // The team number sits 6 px right of its last placed point and 4 px lower, roughly level
        // with the line.
        s += "<text x=\"" + num(f.x(lastRound) + 6) + "\" y=\"" + num(f.y(lastPlace) + 4) + "\" fill=\"" +
             colour + "\">" + std::to_string(l.team) + "</text>\n";
    }
    return s + "</svg>\n";
}

namespace {

/// A picture of palette indexes.
struct Canvas {
    int w, h;
    std::vector<uint8_t> px;
    // Every pixel starts at index 0, which the PNG palette makes white.
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height, 0) {}
    // Paints a 2x2 block with its top-left corner at (x, y), clipping pixels that fall outside the
    // canvas, so lines come out two pixels thick.
    void dot(int x, int y, uint8_t c) {
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int xx = x + dx, yy = y + dy;
                if (xx >= 0 && yy >= 0 && xx < w && yy < h) px[static_cast<size_t>(yy) * w + xx] = c;
            }
    }
    /// A line of colour `c`, drawn and left out in turn by `dashes` (solid when empty).
    void line(double x0, double y0, double x1, double y1, uint8_t c, const std::vector<int>& dashes = {}) {
        // Steps along the longer axis. From (0,0) to (10,3), n is 11 and the loop places 12 dots
        // at t = 0, 1/11, ..., 1.
        const int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        int period = 0;
        for (int d : dashes) period += d;
        // The dash position counts steps from each call's start, so every segment of a team's line
        // begins a fresh dash cycle.
        for (int i = 0; i <= n; ++i) {
            if (period > 0) {
                // Finds which entry of the cycle step i falls in. For DashDot (period 16) and i =
                // 13, subtracting 8, 3 and 2 leaves k = 3, which is odd, so the step is a gap
                // (steps 13-15 are the second gap).
                int at = i % period;
                size_t k = 0;
                while (at >= dashes[k]) at -= dashes[k++];
                if (k % 2 == 1) continue;  // a gap
            }
            const double t = static_cast<double>(i) / n;
            dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)),
                static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
        }
    }
};

// The table-driven CRC-32 that PNG chunks carry, over data[from..end). The table is built once, on
// the first call.
uint32_t crc32(const std::string& data, size_t from) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends v as four big-endian bytes, which PNG uses for lengths, sizes and CRCs.
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the chunk type and data but not the length, so it starts from the offset just
    // after the length is written.
    const size_t start = png.size();
    png += type;
    png += data;
    put32(png, crc32(png, start));
}

/// A zlib stream of stored (uncompressed) blocks.
std::string zlibStored(const std::string& raw) {
    // Starts with the two-byte zlib header, then splits the data into stored blocks.
    std::string z("\x78\x01", 2);
    size_t pos = 0;
    do {
        // A stored block holds at most 65535 bytes. The do-while still writes one final empty
        // block when raw is empty.
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        const bool last = pos + n == raw.size();
        // 1 marks the final block and 0 any earlier one. The length follows as two little-endian
        // bytes, then its ones' complement.
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>((n >> 8) & 0xFF);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // The Adler-32 checksum of the uncompressed bytes (modulus 65521), written big-endian after
    // the last block.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::string rankChartPng(const RankChart& c, int width, int height) {
    // Width and height are held to 100..4000 pixels, so both the canvas and the PNG header get the
    // same size.
    width = std::clamp(width, 100, 4000);
    height = std::clamp(height, 100, 4000);
    Canvas canvas(width, height);
    // Palette: 0 white, 1 grid grey, 2 axis grey, then the line colours.
    std::string palette = {'\xff', '\xff', '\xff', '\xdd', '\xdd', '\xdd', '\x80', '\x80', '\x80'};
    const auto pens = chartPens(c.lines.size());
    std::vector<uint32_t> colours;
    std::vector<uint8_t> index;
    // Pens with the same colour share one palette entry. With 3 fixed entries, up to 253 line
    // colours fill the 256 that an 8-bit index reaches; a colour past that gets index 3.
    for (const auto& pen : pens) {
        auto it = std::find(colours.begin(), colours.end(), pen.rgb);
        if (it == colours.end() && colours.size() < 253) {
            colours.push_back(pen.rgb);
            palette += static_cast<char>((pen.rgb >> 16) & 0xFF);
            palette += static_cast<char>((pen.rgb >> 8) & 0xFF);
            palette += static_cast<char>(pen.rgb & 0xFF);
            it = colours.end() - 1;
        }
        index.push_back(static_cast<uint8_t>(3 + (it == colours.end() ? 0 : it - colours.begin())));
    }
    const Frame f{30, 20, width - 20.0, height - 30.0, std::max(c.rounds, 1), std::max(c.teams, 1)};
    // Grid lines use index 1. The two axes use index 2 and sit 10 px outside the frame, along the
    // foot and the left side.
    for (int r = 1; r <= c.rounds; ++r) canvas.line(f.x(r), f.top, f.x(r), f.bottom, 1);
    canvas.line(f.left - 10, f.bottom + 10, f.right + 10, f.bottom + 10, 2);
    canvas.line(f.left - 10, f.top, f.left - 10, f.bottom + 10, 2);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        const auto colour = index[i];
        const auto dashes = dashPattern(pens[i].dash);
        const auto& l = c.lines[i];
        int prevRound = 0, prevPlace = 0;
        for (int r = 1; r <= static_cast<int>(l.places.size()); ++r) {
            const int p = l.places[static_cast<size_t>(r - 1)];
            // Rounds without a place are skipped, and the next placed round is joined to the
            // previous one, which bridges the gap.
            if (p <= 0) continue;
            if (prevRound > 0)
                canvas.line(f.x(prevRound), f.y(prevPlace), f.x(r), f.y(p), colour, dashes);
            else
                canvas.dot(static_cast<int>(f.x(r)), static_cast<int>(f.y(p)), colour);
            prevRound = r;
            prevPlace = p;
        }
    }
    // Each scanline is a filter-type byte of 0 (no filter) followed by one palette index per
    // pixel, as the IDAT data of an 8-bit indexed PNG needs.
    std::string raw;
    raw.reserve(static_cast<size_t>(width + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&canvas.px[static_cast<size_t>(y) * width]),
                   static_cast<size_t>(width));
    }
    // The fixed eight-byte PNG signature; the chunks then follow in the order IHDR, PLTE, IDAT,
    // IEND.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(width));
    put32(ihdr, static_cast<uint32_t>(height));
    ihdr += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit palette, no interlace
    chunk(png, "IHDR", ihdr);
    chunk(png, "PLTE", palette);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

// The climb of a team is its place in round `from` minus its place in round `to`, so going from
// 7th to 2nd is 5. The team or teams with the largest climb are returned, in ascending team order.
Ascenders ascenders(const RankChart& c, int from, int to) {
    Ascenders out;
    // A range outside 1..rounds, or one that does not move forward, gives an empty result.
    if (from < 1 || to > c.rounds || from >= to) return out;
    bool any = false;
    for (const auto& l : c.lines) {
        // Teams whose place list stops before `to`, or that have no place in either round, are
        // left out.
        if (static_cast<int>(l.places.size()) < to) continue;
        const int a = l.places[static_cast<size_t>(from - 1)], b = l.places[static_cast<size_t>(to - 1)];
        if (a <= 0 || b <= 0) continue;
        const int climb = a - b;
        // The first team that counts sets the best climb even when it is zero or negative, so the
        // result can be a fall if no team rose. A larger climb discards the teams collected so
        // far.
        if (!any || climb > out.places) {
            out.places = climb;
            out.teams.clear();
            any = true;
        }
        if (climb == out.places) out.teams.push_back(l.team);
    }
    std::sort(out.teams.begin(), out.teams.end());
    return out;
}

}  // namespace kestrova::reports
