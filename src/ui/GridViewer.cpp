/*
 * Opens a separate window that shows a reports::Grid in a read-only table, with a row of buttons
 * that export it, print it or change its font size. The constructor builds the table and the
 * buttons. fill() then renders grid_ into the table at fontSize_, and changeFontSize calls fill()
 * again each time the size changes. save and printTo work from grid_ itself, not from the table,
 * so the files written never depend on how the table is displayed. gridOf goes the other way: it
 * turns a screen's QTableWidget into a Grid whose first row is built from the column captions.
 */
#include "GridViewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "MainWindow.h"
#include "ReportViewers.h"
#include "TextViewer.h"
#include "World.h"
#include "events/Cp1252.h"

namespace kestrova::ui {

GridViewer::GridViewer(MainWindow& shell, reports::Grid grid)
    : QMainWindow(&shell, Qt::Window), shell_(shell), grid_(std::move(grid)) {
    setObjectName("frmFlex");
    setAttribute(Qt::WA_DeleteOnClose);
    // The window caption falls back to the save name when the grid has no title.
    setWindowTitle(QString::fromStdString(grid_.title.empty() ? grid_.saveName : grid_.title));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    table_ = new QTableWidget;
    table_->setObjectName("flexGrid");
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table_);
    auto* row = new QHBoxLayout;
    // This helper captures `row` and `this` by reference, so it may only be used while the
    // constructor is running. Each button's click runs `fn` in the context of this viewer.
    auto button = [&](const QString& text, const char* name, auto fn) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, fn);
    };
    using reports::Format;
    button("CSV File", "csvButton", [this] { save(Format::Csv); });
    button("Web Table", "webTableButton", [this] { save(Format::Html); });
    button("Web Text", "webTextButton", [this] { save(Format::Html, true); });
    button("Excel File", "excelButton", [this] { save(Format::Xls); });
    button("Excel (xlsx)", "xlsxButton", [this] { save(Format::Xlsx); });
    button("Text File", "textButton", [this] { save(Format::Text); });
    button("PDF", "pdfButton", [this] { save(Format::Pdf); });
    button("Grid Print", "gridPrintButton", [this] { gridPrint(); });
    button("+ FontSize", "fontUpButton", [this] { changeFontSize(1); });
    button("- FontSize", "fontDownButton", [this] { changeFontSize(-1); });
    layout->addLayout(row);
    setCentralWidget(central);
    // fill() must run before resize, because the size is computed from the header lengths of the
    // filled table.
    fill();
    // The width is at least the button row plus 24 and at most 1200 for the table. For example,
    // with a 900-wide button row and a 1500-wide table, the width is max(924, min(1200, 1540)) =
    // 1200. The height is capped at 800.
    resize(std::max(row->sizeHint().width() + 24, std::min(1200, table_->horizontalHeader()->length() + 40)),
           std::min(800, table_->verticalHeader()->length() + row->sizeHint().height() + 60));
}

// Because of WA_DeleteOnClose, the viewer deletes itself when closed, so the returned pointer is
// valid only until the window is closed.
GridViewer* GridViewer::showGrid(MainWindow& shell, reports::Grid grid) {
    auto* viewer = new GridViewer(shell, std::move(grid));
    viewer->show();
    viewer->raise();
    return viewer;
}

reports::Grid GridViewer::gridOf(const QTableWidget* t, const std::string& title,
                                 const std::string& saveName) {
    reports::Grid g;
    g.title = title;
    g.saveName = saveName;
    g.addTitle(title);
    std::vector<reports::GridCell> heads;
    for (int c = 0; c < t->columnCount(); ++c) {
        // A column with no header item gets an empty caption.
        auto* h = t->horizontalHeaderItem(c);
        heads.push_back({h ? h->text().toStdString() : std::string(), reports::Align::Left, true});
    }
    g.addRow(heads, true);
    for (int r = 0; r < t->rowCount(); ++r) {
        std::vector<reports::GridCell> cells;
        for (int c = 0; c < t->columnCount(); ++c) {
            auto* item = t->item(r, c);
            reports::GridCell cell;
            // When a cell has no item, a default GridCell is pushed, so every row keeps the
            // table's column count.
            if (item) {
                cell.text = item->text().toStdString();
                const auto a = Qt::Alignment(item->textAlignment());
                // Right is tested before HCenter. AlignCenter contains HCenter, so it becomes
                // Centre. Any other alignment, such as justify, becomes Left.
                cell.align = a & Qt::AlignRight     ? reports::Align::Right
                             : a & Qt::AlignHCenter ? reports::Align::Centre
                                                    : reports::Align::Left;
                cell.bold = item->font().bold();
            }
            cells.push_back(cell);
        }
        g.addRow(cells);
    }
    return g;
}

void GridViewer::fill() {
    // At least one column is kept, so an empty grid still has a column for its spans and items.
    const int cols = std::max(1, grid_.columnCount());
    table_->clear();
    // The old spans are cleared as well as the items; otherwise a merged row from an earlier fill
    // would still span the columns after a font change.
    table_->clearSpans();
    table_->setRowCount(static_cast<int>(grid_.rows.size()));
    table_->setColumnCount(cols);
    QFont plain = table_->font();
    plain.setPointSize(fontSize_);
    QFont bold = plain;
    bold.setBold(true);
    table_->setFont(plain);
    for (int r = 0; r < static_cast<int>(grid_.rows.size()); ++r) {
        const auto& row = grid_.rows[static_cast<size_t>(r)];
        // A merged row shows only its first cell's text, bold and centred, spread across every
        // column. A merged row with no cells shows as blank.
        if (row.merged) {
            auto* item =
                new QTableWidgetItem(QString::fromStdString(row.cells.empty() ? "" : row.cells[0].text));
            item->setFont(bold);
            item->setTextAlignment(Qt::AlignCenter);
            table_->setItem(r, 0, item);
            if (cols > 1) table_->setSpan(r, 0, 1, cols);
            continue;
        }
        for (int c = 0; c < static_cast<int>(row.cells.size()); ++c) {
            const auto& cell = row.cells[static_cast<size_t>(c)];
            auto* item = new QTableWidgetItem(QString::fromStdString(cell.text));
            // Every cell of a heading row is bold, whatever its own bold flag says.
            item->setFont(row.heading || cell.bold ? bold : plain);
            item->setTextAlignment(Qt::AlignVCenter |
                                   (cell.align == reports::Align::Right    ? Qt::AlignRight
                                    : cell.align == reports::Align::Centre ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft));
            if (row.heading) item->setBackground(QColor(0xE0, 0xE0, 0xE0));
            table_->setItem(r, c, item);
        }
    }
    // The columns and rows are fitted after the fonts are set, so a size change from
    // changeFontSize resizes the cells too.
    table_->resizeColumnsToContents();
    table_->resizeRowsToContents();
}

QString GridViewer::save(reports::Format format, bool webText) {
    const auto folder = shell_.world().ctx().reportsFolder;
    // When the grid has no save name, the file stem is "Grid", so the CSV file becomes Grid plus
    // the CSV extension.
    const std::string stem = grid_.saveName.empty() ? "Grid" : grid_.saveName;
    const auto target = folder / (stem + reports::extensionOf(format));
    // This is the procedure name given to the error report. Web text is reported as FlexToHTM
    // whatever the format, and Xlsx and Pdf fall through to cmdExport_Click.
    const char* procedure = webText                           ? "FlexToHTM"
                            : format == reports::Format::Csv  ? "FlexToCSV"
                            : format == reports::Format::Html ? "FlexToHTM"
                            : format == reports::Format::Xls  ? "FlexToExcel"
                            : format == reports::Format::Text ? "FlexToTxt"
                                                              : "cmdExport_Click";
    try {
        if (webText) {
            // Web text is built from the grid at the scroll speed stored in the report settings,
            // instead of going through writeGridFile.
            const int speed = reports::loadReportSettings(shell_.world().settings()).scrollSpeed;
            reports::writeReportFile(target, reports::gridWebText(grid_, speed));
        } else {
            reports::writeGridFile(grid_, format, target);
        }
    } catch (const std::exception& e) {
        // Any failure is reported and gives an empty path, and no program is opened.
        shell_.prompter().reportError(e, procedure, "modFlexGrid");
        return {};
    }
    const QString path = QString::fromStdString(target.string());
    // Web Text is called with Format::Html, so it opens in the browser like Web Table. Text opens
    // in the text viewer in 10-point Courier New. Every other format opens with its own program.
    if (format == reports::Format::Html)
        openBrowser(shell_, path);
    else if (format == reports::Format::Text)
        showTextFile(shell_, path, reports::PrintFont{"Courier New", 10, true},
                     QString::fromStdString(stem) + ".txt");
    else
        openWithProgram(shell_, path);
    return path;
}

// Returns whatever printGridPicture returns, and prints at the font size currently shown.
int GridViewer::printTo(QPrinter& printer) { return printGridPicture(printer, grid_, fontSize_); }

void GridViewer::gridPrint() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // Cancelling the print dialog prints nothing and reports nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        printTo(printer);
    } catch (const std::exception& e) {
        shell_.prompter().reportError(e, "FlexPrint", "modFlexGrid");
    }
}

void GridViewer::changeFontSize(int delta) {
    // The size stays between 6 and 24; at 24, "+ FontSize" leaves it at 24 but still refills the
    // table.
    fontSize_ = std::clamp(fontSize_ + delta, 6, 24);
    fill();
}

}  // namespace kestrova::ui
