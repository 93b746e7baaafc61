#pragma once
// Where the reports go once written: the printer (text paged at the dotted lines, a grid as a
// picture), the program's text viewer and browser window, the PC's browser and the programs the
// system gives spreadsheets and PDF files.
#include <QFont>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "reports/Grid.h"
#include "reports/PrinterSettings.h"

class QPrinter;
class QPrintPreviewDialog;

namespace kestrova::ui {

class MainWindow;
class TextViewer;

/// The font a report is printed in: the report kind's font, bold (the printer's own font when the
/// name is not installed).
QFont printerFont(const reports::PrintFont& font);

/// Sets the printer's orientation from the report's font settings.
void applyOrientation(QPrinter& printer, const reports::PrintFont& font);

/// The lines a printed page holds in `font` on `printer` (orientation applied): the usable height
/// over the height of the letter "X", rounded.
int printerLinesPerPage(QPrinter& printer, const reports::PrintFont& font);

/// Prints a text report line by line in `font`, `leftMargin` inches in from the printable area; a
/// line of 80 "." starts a new page and is not printed, and a page that is full goes on to the next.
/// Gives the number of pages printed.
int printText(QPrinter& printer, const QString& text, const reports::PrintFont& font, double leftMargin);

/// The toolkit's print preview of a text report: the pages exactly as printText prints them on the
/// default printer, in a window of its own (closed with the window) captioned `caption`.
QPrintPreviewDialog* showPrintPreview(MainWindow& shell, const QString& text, const reports::PrintFont& font,
                                      double leftMargin, const QString& caption);

/// Paints a grid onto the printer's pages as the grid viewer shows it (titles across the table,
/// heading rows shaded, cells ruled), shrunk to the page width when wider; `pointSize` is the text's
/// size. Gives the number of pages printed.
int printGridPicture(QPrinter& printer, const reports::Grid& grid, int pointSize);

/// Reads a report file (Windows-1252) as text.
QString readReportFile(const QString& path);

/// Shows a page in the program's browser window (reused), or in the PC's browser when the Admin
/// setting "PC Browser" is not 0.
void openBrowser(MainWindow& shell, const QString& path);

/// Opens a file with the program the system gives it; a failure is told with the file's name.
void openWithProgram(MainWindow& shell, const QString& path);

/// Shows a text file in a new text viewer window in the given font, captioned `caption`.
TextViewer* showTextFile(MainWindow& shell, const QString& path, const reports::PrintFont& font,
                         const QString& caption);

/// Where a screen sends a printed list or certificates.
enum class TextOutput { Screen, Preview, Printer };

/// Writes `text` (UTF-8) as the report file `path`, then shows it in a text viewer captioned `caption`
/// (Screen), as a printer preview (Preview), or prints it in `font` on the printer that `choose` sets
/// up (Printer; `choose` false cancels quietly). Gives false when nothing was shown or printed.
bool outputText(MainWindow& shell, const std::filesystem::path& path, const std::string& text,
                const reports::PrintFont& font, const QString& caption, TextOutput to,
                const std::function<bool(QPrinter&)>& choose);

}  // namespace kestrova::ui
