/*
 * Turns plain text into the bytes of a PDF file with libharu. textToPdf splits the text into lines
 * and measures the widest one in Windows-1252 bytes. pdfLayout picks the page orientation and the
 * font size that fits that line. Pages of 60 Courier lines are then written and the saved document
 * is read back from libharu's memory stream. Library errors reach onHaruError through a HaruError
 * the document holds. A check after each stage turns the first recorded error into a KestrovaError
 * naming that stage.
 */
#include "reports/PdfWriter.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

#include "app/Errors.h"
#include "events/Cp1252.h"

namespace kestrova::reports {

namespace {

// The first error libharu reports for a document, with its detail code.
struct HaruError {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = 0;
};

void onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
    auto* e = static_cast<HaruError*>(data);
    // Only the first error is kept; later ones, often caused by the first, do not overwrite it.
    if (e->error == HPDF_OK) {
        e->error = error;
        e->detail = detail;
    }
}

// Splits on "\n" and drops one trailing "\r"; "a\r\n\nb" gives "a", "" and "b". A final "\n" adds
// no empty line and empty text gives no lines. The views point into `text`, which must outlive
// them.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The line in Windows-1252 as the WinAnsi font shows it; control characters become blanks.
std::string winAnsi(std::string_view utf8) {
    std::string bytes = events::utf8ToCp1252(utf8);
    for (char& ch : bytes)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
    return bytes;
}

}  // namespace

// With 59 lines this gives 1 page and with 125 lines it gives 3.
int pdfPageCount(int lines) { return std::max(lines, 0) / kPdfLinesPerPage + 1; }

PdfLayout pdfLayout(int widestLine, int fontSize) {
    // A Courier letter is 0.6 of the size wide; a line runs from the left margin to the right one.
    const double letters = 0.6 * std::max(widestLine, 1);
    auto fitting = [&](double pageWidth) {
        // The size at which the line exactly fills the space between kPdfLeft and the right
        // margin, rounded down to hundredths and never below 0.01. Upright A4 has (595 - 50 - 36)
        // = 509 points; 100 letters give 509 / 60 = 8.48.
        const double exact = (pageWidth - kPdfLeft - kPdfMargin) / letters;
        return std::max(std::floor(exact * 100.0) / 100.0, 0.01);
    };
    // A size of zero or below asks for 10 points.
    const double wanted = fontSize > 0 ? fontSize : 10;
    PdfLayout l;
    l.fontSize = std::min(wanted, fitting(l.width));
    if (l.fontSize < wanted) {
        // Turned to landscape, the 60 lines stand closer together: a line the page is too narrow for
        // is set larger there than it could be upright. A page is turned for half a point or more.
        const double across = std::min({wanted, fitting(l.height), kPdfLandscapeMaxSize});
        // With 150 letters upright gives 509 / 90 = 5.65. Landscape gives 756 / 90 = 8.4, capped
        // to 7.5, which is 0.5 or more above 5.65, so the page turns at 7.5 points with 8.5
        // leading. With 100 letters, 7.5 is below 8.48, so the page stays upright.
        if (across >= l.fontSize + 0.5) {
            std::swap(l.width, l.height);
            l.fontSize = across;
            l.leading = kPdfLandscapeLeading;
        }
    }
    return l;
}

std::string textToPdf(std::string_view text, int fontSize, std::string_view title) {
    HaruError err;
    // HPDF_Free is the deleter, so the document is freed on every exit, throws included. err is
    // declared first, so it outlives the callback's pointer to it.
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, void (*)(HPDF_Doc)> pdf(HPDF_New(&onHaruError, &err),
                                                                             &HPDF_Free);
    if (!pdf) throw app::KestrovaError("The PDF writer could not start");
    auto check = [&](const char* step) {
        if (err.error != HPDF_OK) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "The PDF writer failed at %s (error 0x%04X, %u)", step,
                          static_cast<unsigned>(err.error), static_cast<unsigned>(err.detail));
            throw app::KestrovaError(buf);
        }
    };
    HPDF_Doc doc = pdf.get();
    HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, "Kestrova");
    HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, "Kestrova");
    // The title goes through the same WinAnsi conversion as the page text.
    if (!title.empty()) HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, winAnsi(title).c_str());
    HPDF_SetPageLayout(doc, HPDF_PAGE_LAYOUT_ONE_COLUMN);
    HPDF_Font font = HPDF_GetFont(doc, "Courier", "WinAnsiEncoding");
    check("the font");

    const auto lines = linesOf(text);
    const int pages = pdfPageCount(static_cast<int>(lines.size()));
    size_t widest = 1;
    // Measured after conversion, so a letter taking several UTF-8 bytes counts as one Courier
    // letter.
    for (auto line : lines) widest = std::max(widest, events::utf8ToCp1252(line).size());
    const PdfLayout layout = pdfLayout(static_cast<int>(widest), fontSize);
    const auto size = static_cast<float>(layout.fontSize);
    for (int p = 0; p < pages; ++p) {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, static_cast<float>(layout.width));
        HPDF_Page_SetHeight(page, static_cast<float>(layout.height));
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, size);
        // MoveToNextLine runs before each line, so the first baseline sits one leading below this
        // origin.
        HPDF_Page_SetTextMatrix(page, 1, 0, 0, 1, static_cast<float>(kPdfLeft),
                                static_cast<float>(layout.height - kPdfTop));
        HPDF_Page_SetTextLeading(page, static_cast<float>(layout.leading));
        const size_t first = static_cast<size_t>(p) * kPdfLinesPerPage;
        for (size_t i = first; i < lines.size() && i < first + kPdfLinesPerPage; ++i) {
            HPDF_Page_MoveToNextLine(page);
            const std::string bytes = winAnsi(lines[i]);
            // An empty line shows nothing but still moves down, so blank lines keep their space.
            if (!bytes.empty()) HPDF_Page_ShowText(page, bytes.c_str());
        }
        HPDF_Page_EndText(page);
        check("a page");
    }
    HPDF_SaveToStream(doc);
    check("saving");
    // The saved stream is read into a buffer of its reported size. size32 comes back as the count
    // actually read and trims the buffer.
    std::string out(HPDF_GetStreamSize(doc), '\0');
    HPDF_UINT32 size32 = static_cast<HPDF_UINT32>(out.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(out.data()), &size32);
    out.resize(size32);
    // Reading to the end of the stream can record HPDF_STREAM_EOF, which is not treated as a
    // failure.
    if (err.error != HPDF_OK && err.error != HPDF_STREAM_EOF) check("reading");
    return out;
}

}  // namespace kestrova::reports
