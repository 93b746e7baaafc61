// The grid viewer, the text viewer and the browser window offscreen: a grid copied into the viewer and
// saved in every format, printed as a picture to a PDF printer and read back; a text report printed
// with its page breaks at the dotted lines; find and replace; the browser's zoom and the PC browser.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include "BrowserWindow.h"
#include "GridViewer.h"
#include "MainWindow.h"
#include "ReportViewers.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "events/EventList.h"
#include "support/Tools.h"

using namespace kestrova;

namespace {

reports::Grid sampleGrid() {
    reports::Grid g;
    g.title = "Round 2 Scores";
    g.saveName = "Sample";
    g.addTitle("Round 2 Scores");
    using reports::Align;
    g.addRow({{"Team", Align::Left, true}, {"Name", Align::Left, true}, {"VPs", Align::Right, true}}, true);
    g.addRow({{"1"}, {"Smith & Jones"}, {"14.25", Align::Right}});
    g.addRow({{"2"}, {"O'Neill, Brown"}, {"5.75", Align::Right}});
    return g;
}

std::string pdfText(const QString& pdf) {
    return test::runTool("pdftotext -layout " + test::quoted(pdf.toStdString()) + " -").out;
}

int pdfPages(const QString& pdf) {
    const auto info = test::runTool("pdfinfo " + test::quoted(pdf.toStdString()));
    const auto at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.out.substr(at + 6));
}

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class GridViewerTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void savesAndPrintsAGrid() {
        uitest::TestWorld tw;
        uitest::TestWindow win(tw);
        QStringList opened;
        win.openExternal = [&](const QString& path) {
            opened << path;
            return true;
        };
        auto* flex = ui::GridViewer::showGrid(win, sampleGrid());
        auto* table = flex->table();
        QCOMPARE(flex->windowTitle(), QString("Round 2 Scores"));
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnSpan(0, 0), 3);  // the title across the grid
        QCOMPARE(table->item(2, 1)->text(), QString("Smith & Jones"));
        QVERIFY(table->item(2, 2)->textAlignment() & Qt::AlignRight);
        uitest::savePng(flex, "grid-viewer");

        const QString folder = QString::fromStdString(tw.ctx().reportsFolder.string());
        flex->findChild<QPushButton*>("csvButton")->click();
        QCOMPARE(opened.value(0), folder + "/Sample.csv");
        QCOMPARE(fileText(opened.value(0)), QString("Round 2 Scores\nTeam,Name,VPs\n1,Smith & Jones,14.25\n"
                                                    "2,\"O'Neill, Brown\",5.75\n"));
        flex->findChild<QPushButton*>("excelButton")->click();
        QVERIFY(fileText(opened.value(1)).contains("<table border=1>"));
        flex->findChild<QPushButton*>("xlsxButton")->click();
        QVERIFY(opened.value(2).endsWith("Sample.xlsx"));
        // The figures are numbers of the spreadsheet whatever the user's locale (a decimal-comma locale
        // once read 14.25 as 14).
        const auto sheet = test::runPython("read_xlsx.py", opened.value(2).toStdString()).out;
        QVERIFY2(sheet.find("n:14.25:") != std::string::npos && sheet.find("n:5.75:") != std::string::npos,
                 sheet.c_str());
        flex->findChild<QPushButton*>("pdfButton")->click();
        QVERIFY(opened.value(3).endsWith("Sample.pdf"));
        QVERIFY(pdfText(opened.value(3)).find("Smith & Jones") != std::string::npos);

        // The web table in the program's browser, reused for web text (which scrolls).
        flex->findChild<QPushButton*>("webTableButton")->click();
        auto* browser = qobject_cast<ui::BrowserWindow*>(win.browserWindow.data());
        QVERIFY(browser && browser->isVisible());
        QVERIFY(browser->view()->toPlainText().contains("O'Neill, Brown"));
        browser->setZoom(150);
        QVERIFY(browser->view()->font().pointSizeF() >
                    browser->view()->document()->defaultFont().pointSizeF() ||
                browser->zoom() == 150);
        flex->findChild<QPushButton*>("webTextButton")->click();
        QCOMPARE(win.browserWindow.data(), static_cast<QWidget*>(browser));
        QVERIFY(fileText(browser->fileName()).contains("<MARQUEE SCROLLAMOUNT=\"20\">"));
        QCOMPARE(browser->zoom(), 150);
        uitest::savePng(browser, "browser");
        // With "PC Browser" set the page goes to the PC's own browser.
        tw.world->settings().saveInt(app::kVortell, "Admin", "PC Browser", 1);
        flex->findChild<QPushButton*>("webTableButton")->click();
        QCOMPARE(opened.size(), 5);
        QVERIFY(opened.back().endsWith("Sample.htm"));

        // The text file in the text viewer.
        flex->findChild<QPushButton*>("textButton")->click();
        auto viewers = win.findChildren<ui::TextViewer*>();
        QCOMPARE(viewers.size(), 1);
        QVERIFY(viewers[0]->editor()->toPlainText().contains("2     O'Neill, Brown"));

        // A larger font; then the grid printed as a picture.
        const int before = table->columnWidth(1);
        flex->findChild<QPushButton*>("fontUpButton")->click();
        flex->findChild<QPushButton*>("fontUpButton")->click();
        QCOMPARE(flex->fontSize(), 12);
        QVERIFY(table->columnWidth(1) > before);
        QTemporaryDir out;
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("grid.pdf"));
        QCOMPARE(flex->printTo(printer), 1);
        const std::string printed = pdfText(out.filePath("grid.pdf"));
        QVERIFY2(printed.find("Round 2 Scores") != std::string::npos, printed.c_str());
        QVERIFY2(printed.find("O'Neill, Brown") != std::string::npos, printed.c_str());
        QVERIFY2(printed.find("14.25") != std::string::npos, printed.c_str());
        QVERIFY(tw.prompter.messages.empty());
    }

    void printsTextAtTheDottedLinesAndFindsAndReplaces() {
        uitest::TestWorld tw;
        uitest::TestWindow win(tw);
        QTemporaryDir out;
        // Three pages by the dotted lines, the second too long for one page.
        QString text = "Page one\n" + QString(80, '.') + "\n";
        for (int i = 1; i <= 90; ++i) text += QString("Line %1 of page two\n").arg(i);
        text += QString(80, '.') + "\nPage three, the end\n";
        QFile f(out.filePath("Report.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
        f.close();
        auto* viewer = ui::showTextFile(win, out.filePath("Report.txt"), {"Courier New", 11, false},
                                        "Printer Preview (Dotted Lines = User Page Breaks) - Report.txt");
        QVERIFY(viewer->editor()->toPlainText().contains(QString(80, '.')));
        uitest::savePng(viewer, "text-viewer");

        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("report.pdf"));
        const int pages = viewer->printTo(printer);
        QVERIFY(pages >= 4);  // a page, two for the long one, and the last
        QCOMPARE(pdfPages(out.filePath("report.pdf")), pages);
        const auto first = test::runTool("pdftotext -f 1 -l 1 " +
                                         test::quoted(out.filePath("report.pdf").toStdString()) + " -");
        QVERIFY(first.out.find("Page one") != std::string::npos);
        QVERIFY(first.out.find("Line 1 ") == std::string::npos);
        QVERIFY(first.out.find("....") == std::string::npos);  // the dotted line is not printed
        const auto last =
            test::runTool("pdftotext -f " + std::to_string(pages) + " -l " + std::to_string(pages) + " " +
                          test::quoted(out.filePath("report.pdf").toStdString()) + " -");
        QVERIFY(last.out.find("Page three, the end") != std::string::npos);

        auto* find = viewer->findDialog();
        find->findChild<QLineEdit*>("findEdit")->setText("page");
        find->findChild<QLineEdit*>("replaceEdit")->setText("Sheet");
        find->findChild<QCheckBox*>("matchCaseCheck")->setChecked(true);
        QVERIFY(find->findNext());
        QCOMPARE(viewer->editor()->textCursor().selectedText(), QString("page"));
        QCOMPARE(find->replaceAll(), 90);  // "Page" with a capital is left alone
        QVERIFY(viewer->editor()->toPlainText().contains("Page one"));
        QVERIFY(viewer->editor()->toPlainText().contains("Line 7 of Sheet two"));
        find->findChild<QCheckBox*>("matchCaseCheck")->setChecked(false);
        find->findChild<QCheckBox*>("wholeWordCheck")->setChecked(true);
        find->findChild<QLineEdit*>("findEdit")->setText("on");
        QVERIFY(!find->findNext());  // "one" and "of" are not the word "on"
    }
};

QTEST_MAIN(GridViewerTest)
#include "tst_gridviewer.moc"
