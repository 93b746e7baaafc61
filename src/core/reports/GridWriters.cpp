#include "reports/GridWriters.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "app/Errors.h"
#include "app/TextUtil.h"
#include "platform/Platform.h"

namespace kestrova::reports {

namespace fs = std::filesystem;

std::string gridText(const Grid& g, const TextOptions& options) {
    auto textOf = [&](const GridCell& c) { return options.trimCells ? app::trim(c.text) : c.text; };
    const size_t gap = static_cast<size_t>(std::max(options.gap, 0));
    std::vector<size_t> width(static_cast<size_t>(g.columnCount()), 0);
    for (const auto& r : g.rows)
        if (!r.merged)
            for (size_t c = 0; c < r.cells.size(); ++c)
                width[c] = std::max(width[c], textOf(r.cells[c]).size());
    std::string out;
    for (const auto& r : g.rows) {
        std::string line;
        if (r.merged) {
            if (!r.cells.empty()) line = textOf(r.cells[0]);
        } else {
            size_t start = 0;
            for (size_t c = 0; c < r.cells.size(); ++c) {
                std::string t = textOf(r.cells[c]);
                const size_t room = width[c] - t.size();
                if (r.cells[c].align == Align::Right)
                    t.insert(0, room, ' ');
                else if (r.cells[c].align == Align::Centre)
                    t.insert(0, room / 2, ' ');
                if (line.size() < start) line.append(start - line.size(), ' ');
                line += t;
                start += width[c] + gap;
            }
        }
        out += app::trimRight(line);
        out += '\n';
    }
    return out;
}

namespace {
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

std::string htmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}
}  // namespace

std::string gridCsv(const Grid& g) {
    std::string out;
    for (const auto& r : g.rows) {
        const size_t n = r.merged ? std::min<size_t>(r.cells.size(), 1) : r.cells.size();
        for (size_t c = 0; c < n; ++c) {
            if (c) out += ',';
            out += csvCell(r.cells[c].text);
        }
        out += '\n';
    }
    return out;
}

std::string gridHtml(const Grid& g) {
    std::string out =
        "<html><head><meta charset=\"utf-8\"><title>" + htmlEscaped(g.title) + "</title></head><body>";
    bool inTable = false;
    for (const auto& r : g.rows) {
        if (r.merged) {
            if (inTable) out += "</table>";
            inTable = false;
            out += "<p><b>" + htmlEscaped(r.cells.empty() ? std::string() : r.cells[0].text) + "</b></p>";
            continue;
        }
        if (!inTable) out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">";
        inTable = true;
        out += "<tr>";
        const char* tag = r.heading ? "th" : "td";
        for (const auto& c : r.cells) {
            const char* align = c.align == Align::Right    ? " align=\"right\""
                                : c.align == Align::Centre ? " align=\"center\""
                                                           : "";
            out += std::string("<") + tag + align + ">" + htmlEscaped(c.text) + "</" + tag + ">";
        }
        out += "</tr>";
    }
    if (inTable) out += "</table>";
    return out + "</body></html>";
}

std::string renderGrid(const Grid& g, Format format) {
    switch (format) {
        case Format::Csv:
            return gridCsv(g);
        case Format::Html:
            return gridHtml(g);
        case Format::Text:
            break;
    }
    return gridText(g);
}

std::string extensionOf(Format format) {
    switch (format) {
        case Format::Csv:
            return ".csv";
        case Format::Html:
            return ".htm";
        case Format::Text:
            break;
    }
    return ".txt";
}

void writeReportFile(const fs::path& target, std::string_view bytes) {
    const std::string failure = "Cannot write " + target.string();
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::create_directories(folder, ec);
    fs::path part = target;
    part += ".part";
    bool ok = false;
    {
#ifdef _WIN32
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(_wfopen(part.wstring().c_str(), L"wb"),
                                                          &std::fclose);
#else
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(part.c_str(), "wb"), &std::fclose);
#endif
        if (f)
            ok = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
                 platform::syncFile(f.get());
        if (f && std::fclose(f.release()) != 0) ok = false;
    }
    if (ok) {
        fs::rename(part, target, ec);
        ok = !ec;
    }
    if (!ok) {
        fs::remove(part, ec);
        throw app::FileError(failure);
    }
    platform::syncFolder(folder);
}

void writeGridFile(const Grid& g, Format format, const fs::path& target) {
    writeReportFile(target, renderGrid(g, format));
}

}  // namespace kestrova::reports
