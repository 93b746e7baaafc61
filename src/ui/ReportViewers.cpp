/*
 * Sends reports to the screen, a printer or a browser. Text prints in a bold, typewriter-hinted
 * font, with page breaks from fitted height and from dotted lines. The print preview reprints on
 * demand, and a Grid prints as a bordered table scaled to fit the page width. Report files are
 * read as CP1252. Pages open in the built-in browser or an external program. outputText writes the
 * report file first and then shows, previews or prints it.
 */
#include "ReportViewers.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>

#include "BrowserWindow.h"
#include "MainWindow.h"
#include "TextViewer.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "events/Cp1252.h"
#include "publish/ScrollPage.h"
#include "reports/GridWriters.h"

namespace kestrova::ui {

namespace {

// A line of exactly 80 dots marks a user page break; printText never prints it.
const QString kDottedLine(80, QChar('.'));

// Gives the printable rectangle in device pixels moved to the origin; callers use only its width
// and height.
QRect pageArea(QPrinter& printer) {
    return printer.pageLayout()
        .paintRectPixels(printer.resolution())
        .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
}

}  // namespace

// Sizes below 4 points are raised to 4, and every printed report uses bold.
QFont printerFont(const reports::PrintFont& font) {
    QFont f(QString::fromStdString(font.name));
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(std::max(4, font.size));
    f.setBold(true);
    return f;
}

void applyOrientation(QPrinter& printer, const reports::PrintFont& font) {
    printer.setPageOrientation(font.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Orientation is applied first because it changes the page height. Lines per page is page height
// divided by line height, rounded and at least 1: 3000 px at 50 px per line gives 60.
int printerLinesPerPage(QPrinter& printer, const reports::PrintFont& font) {
    applyOrientation(printer, font);
    const QFontMetrics fm(printerFont(font), &printer);
    const int x = std::max(1, fm.boundingRect(QChar('X')).height() > 0 ? fm.height() : 1);
    return std::max(1, qRound(double(pageArea(printer).height()) / x));
}

// Returns the number of pages used. A trailing newline doesn't add an empty last line, and a CR
// before each newline is dropped, so CRLF text prints the same. A dotted line starts a new page
// only when something is already on the current one, so repeated breaks never give blank pages. A
// page always takes at least one line.
int printText(QPrinter& printer, const QString& text, const reports::PrintFont& font, double leftMargin) {
    applyOrientation(printer, font);
    QPainter p;
    if (!p.begin(&printer)) throw std::runtime_error("The printer could not be started");
    const QFont f = printerFont(font);
    p.setFont(f);
    const QFontMetrics fm(f, &printer);
    const int lineHeight = std::max(1, fm.height());
    const int height = pageArea(printer).height();
    // The margin is taken in inches, since it is multiplied by dots per inch: 0.5 at 600 dpi is
    // 300 px.
    const int left = qRound(leftMargin * printer.resolution());
    int pages = 1, y = 0;
    QStringList lines = text.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (line == kDottedLine) {
            if (y > 0) {
                printer.newPage();
                ++pages;
                y = 0;
            }
            continue;
        }
        if (y + lineHeight > height && y > 0) {
            printer.newPage();
            ++pages;
            y = 0;
        }
        // drawText places text on its baseline, so adding the ascent puts the line's top at y.
        p.drawText(left, y + fm.ascent(), line);
        y += lineHeight;
    }
    p.end();
    return pages;
}

QPrintPreviewDialog* showPrintPreview(MainWindow& shell, const QString& text, const reports::PrintFont& font,
                                      double leftMargin, const QString& caption) {
    // The printer lives on the heap because the dialog uses it after this returns. It is deleted
    // when the dialog, which deletes itself on close, is destroyed.
    auto* printer = new QPrinter;
    applyOrientation(*printer, font);
    auto* dialog = new QPrintPreviewDialog(printer, &shell);
    dialog->setObjectName("printPreview");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    // Each preview refresh reruns printText on the lambda's own copies of text, font and margin.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [text, font, leftMargin](QPrinter* p) { printText(*p, text, font, leftMargin); });
    dialog->resize(900, 700);
    dialog->show();
    return dialog;
}

int printGridPicture(QPrinter& printer, const reports::Grid& grid, int pointSize) {
    QPainter p;
    if (!p.begin(&printer)) throw std::runtime_error("The printer could not be started");
    QFont plain("Arial");
    plain.setPointSize(std::max(4, pointSize));
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics fmPlain(plain, &printer), fmBold(bold, &printer);
    const int pad = fmPlain.averageCharWidth();
    const int cols = grid.columnCount();
    std::vector<int> width(static_cast<size_t>(cols), 2 * pad);
    for (const auto& r : grid.rows) {
        if (r.merged) continue;
        for (size_t c = 0; c < r.cells.size(); ++c) {
            const auto& fm = (r.heading || r.cells[c].bold) ? fmBold : fmPlain;
            width[c] =
                std::max(width[c], fm.horizontalAdvance(QString::fromStdString(r.cells[c].text)) + 2 * pad);
        }
    }
    int total = 0;
    for (int w : width) total += w;
    const QRect page = pageArea(printer);
    const double scale = total > page.width() && total > 0 ? double(page.width()) / total : 1.0;
    p.scale(scale, scale);
    const int pageHeight = int(page.height() / scale);
    const int rowHeight = fmBold.height() + pad / 2;
    int pages = 1, y = 0;
    for (const auto& r : grid.rows) {
        if (y + rowHeight > pageHeight && y > 0) {
            printer.newPage();
            ++pages;
            y = 0;
        }
        // A merged row prints its first cell bold and centred across the full table width, with no
        // borders.
        if (r.merged) {
            p.setFont(bold);
            const QString t = r.cells.empty() ? QString() : QString::fromStdString(r.cells[0].text);
            p.drawText(QRect(0, y, std::max(total, fmBold.horizontalAdvance(t)), rowHeight),
                       Qt::AlignHCenter | Qt::AlignVCenter, t);
            y += rowHeight;
            continue;
        }
        int x = 0;
        // Every row draws borders for all columns, even past its last cell, so short rows still
        // show empty boxes.
        for (size_t c = 0; c < static_cast<size_t>(cols); ++c) {
            QRect cell(x, y, width[c], rowHeight);
            if (r.heading) p.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            p.setPen(QColor(0x66, 0x66, 0x66));
            p.drawRect(cell);
            p.setPen(Qt::black);
            if (c < r.cells.size()) {
                const auto& gc = r.cells[c];
                p.setFont(r.heading || gc.bold ? bold : plain);
                const Qt::Alignment a = gc.align == reports::Align::Right    ? Qt::AlignRight
                                        : gc.align == reports::Align::Centre ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft;
                p.drawText(cell.adjusted(pad, 0, -pad, 0), a | Qt::AlignVCenter,
                           QString::fromStdString(gc.text));
            }
            x += width[c];
        }
        y += rowHeight;
    }
    p.end();
    return pages;
}

// An unreadable file gives an empty string; the bytes are decoded from CP1252 to UTF-8 before
// becoming a QString.
QString readReportFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return QString::fromStdString(events::cp1252ToUtf8(std::string_view(bytes.constData(), bytes.size())));
}

// With kOpenPagesInBrowser set, the page goes to the external program. Otherwise the BrowserWindow
// held in shell.browserWindow is reused, and a new one is created and stored only when none is
// held.
void openBrowser(MainWindow& shell, const QString& path) {
    if (app::read(shell.world().settings(), app::settings::kOpenPagesInBrowser)) {
        openWithProgram(shell, path);
        return;
    }
    auto* browser = qobject_cast<BrowserWindow*>(shell.browserWindow.data());
    if (!browser) {
        browser = new BrowserWindow(shell);
        shell.browserWindow = browser;
    }
    browser->showFile(path);
    browser->show();
    browser->raise();
}

void openWithProgram(MainWindow& shell, const QString& path) {
    // A missing openExternal handler and a failed open give the same warning.
    if (!shell.openExternal || !shell.openExternal(path))
        shell.prompter().message(publish::openFailureMessage(31, path.toStdString()), app::Icon::Warning);
}

TextViewer* showTextFile(MainWindow& shell, const QString& path, const reports::PrintFont& font,
                         const QString& caption) {
    auto* viewer = new TextViewer(shell);
    viewer->loadFile(path, font);
    viewer->setWindowTitle(caption);
    viewer->show();
    viewer->raise();
    return viewer;
}

// The report file is written in CP1252 before anything else, so it exists for all three outputs.
// Screen and Preview both show the saved file in a TextViewer; Preview differs only in a caption
// naming the file. Only printer output can return false, when the caller's choose or the print
// dialog is cancelled. Printing uses the in-memory text with the left margin from the saved report
// settings.
bool outputText(MainWindow& shell, const std::filesystem::path& path, const std::string& text,
                const reports::PrintFont& font, const QString& caption, TextOutput to,
                const std::function<bool(QPrinter&)>& choose) {
    reports::writeReportFile(path, events::utf8ToCp1252(text));
    const QString file = QString::fromStdString(path.string());
    if (to == TextOutput::Screen) {
        showTextFile(shell, file, font, caption);
        return true;
    }
    if (to == TextOutput::Preview) {
        showTextFile(shell, file, font,
                     "Printer Preview (Dotted Lines = User Page Breaks) - " +
                         QString::fromStdString(path.filename().string()));
        return true;
    }
    QPrinter printer;
    applyOrientation(printer, font);
    if (choose) {
        if (!choose(printer)) return false;
    } else {
        QPrintDialog dialog(&printer);
        if (dialog.exec() != QDialog::Accepted) return false;  // a cancelled dialog is not reported
    }
    printText(printer, QString::fromStdString(text), font,
              reports::loadReportSettings(shell.world().settings()).leftMargin);
    return true;
}

}  // namespace kestrova::ui
