// The reports screen and the printer settings offscreen: a finished round reported to the text viewer,
// the browser and a CSV file, match scores sent to a PDF printer and previewed, the choices kept for
// the run; the printer settings' defaults, paper presets, colours and fonts saved on return.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include "BrowserWindow.h"
#include "DrawAsking.h"
#include "EventMenuScreen.h"
#include "MainWindow.h"
#include "PrinterSettingsScreen.h"
#include "ReportsScreen.h"
#include "ScrollWindow.h"
#include "TextViewer.h"
#include "UiTestSupport.h"
#include "draw/RoundDraw.h"
#include "events/EventDetails.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "support/TestEvent.h"
#include "support/Tools.h"

using namespace kestrova;

namespace {

/// Eight teams, three rounds of two boards; round 1 drawn and every board scored (the lower team
/// number wins).
int makeEvent(uitest::TestWorld& tw) {
    World& w = *tw.world;
    const int slot = test::makeTestEvent(w, 8, 3, 2);
    // Four Yes answers are queued for the questions the draw may ask. Any left over are cleared
    // once the event is built.
    for (int i = 0; i < 4; ++i) tw.prompter.answers.push_back(app::Answer::Yes);
    // A failed draw throws, so a broken fixture stops the test at once instead of showing up later
    // as empty reports.
    if (!draw::drawRoundAsking(tw.prompter, w.openEvent(), w.standings(), w.names(), 1, draw::DrawChoices{}))
        throw std::runtime_error("round 1 not drawn");
    // Every component of round 1 is scored. Table t's NS team, EW team and first board are read
    // from TableAssign(t, 1, 1), (t, 1, 2) and (t, 1, 3).
    for (int s : events::componentsOfRound(w.store(), slot, 1)) {
        auto& rec = w.store().slot(s);
        const bool line2 = rec.event.LinePart == 2;
        for (int t = 1; t <= rec.event.NumTables; ++t) {
            const int ns = rec.event.TableAssign(t, 1, 1), ew = rec.event.TableAssign(t, 1, 2);
            const int first = rec.event.TableAssign(t, 1, 3);
            // Tables without both teams or without a first board get no scores.
            if (ns <= 0 || ew <= 0 || first <= 0) continue;
            // The lower team number always gets a positive NS score. With NS 1 and EW 2 on a
            // component whose LinePart is not 2, each board scores +420. With NS 3 and EW 2 on
            // that component, it scores -50. On a LinePart 2 component the values are +50 and
            // -420.
            for (int b = first; b < first + rec.event.BoardsPerRound; ++b)
                rec.contracts.at(b, t).NSScore =
                    static_cast<int16_t>(ns < ew ? (line2 ? 50 : 420) : (line2 ? -420 : -50));
        }
    }
    // The scores are saved before the headers are set, so the screens opened later read the scored
    // round.
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    // The prompter's answers and logs are cleared, so the tests' checks of questions.back() and
    // messages.back() only see their own prompts.
    tw.prompter.answers.clear();
    tw.prompter.messages.clear();
    tw.prompter.questions.clear();
    return slot;
}

template <class T>
T* child(QWidget* w, const char* name) {
    // A missing child is logged by name before the caller uses the null pointer, so a failing run
    // shows which lookup failed.
    auto* c = w->findChild<T*>(name);
    if (!c) qWarning("no %s", name);
    return c;
}

std::string pdfText(const QString& pdf) {
    // pdftotext with "-" as the output file writes the text to standard output. The -layout option
    // keeps the column layout, and the test searches that text for headings.
    return test::runTool("pdftotext -layout " + test::quoted(pdf.toStdString()) + " -").out;
}

/// The pages of a PDF as poppler counts them.
int pdfPageCount(const QString& pdf) {
    const std::string info = test::runTool("pdfinfo " + test::quoted(pdf.toStdString())).out;
    const auto at = info.find("Pages:");
    // The count is parsed after the six-character label. For "Pages:          3", stoi skips the
    // spaces and returns 3. If there is no label the result is -1, which cannot equal a preview's
    // positive page count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

}  // namespace

class ReportsScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void writesShowsPrintsAndPreviewsReports() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = makeEvent(tw);
        uitest::TestWindow win(tw);
        win.resize(1100, 700);
        QStringList opened;
        // External opening is replaced by a recorder that reports success. No program is launched,
        // and each written file that would be opened is counted in `opened`.
        win.openExternal = [&](const QString& path) {
            opened << path;
            return true;
        };
        win.showEventMenu();
        win.show();
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu && menu->button("reportsButton")->isEnabled());
        menu->button("reportsButton")->click();
        auto* screen = qobject_cast<ui::ReportsScreen*>(win.current());
        QVERIFY(screen);

        auto* figures = child<QTableWidget>(screen, "figuresGrid");
        // The figures grid reads three rounds, with round 1 both the last complete and the last
        // assigned, because makeEvent draws and scores only round 1.
        QCOMPARE(figures->item(0, 0)->text(), QString("3"));           // rounds
        QCOMPARE(figures->item(1, 0)->text(), QString("1"));           // last complete
        QCOMPARE(figures->item(2, 0)->text(), QString("1"));           // last assigned
        QCOMPARE(child<QComboBox>(screen, "roundCombo")->count(), 2);  // All, 1
        QCOMPARE(child<QComboBox>(screen, "sectionCombo")->itemText(1), QString("A/B"));
        QVERIFY(child<QRadioButton>(screen, "ranksRadio")->isChecked());
        QVERIFY(child<QRadioButton>(screen, "checkSlipsRadio")->isEnabled());
        QVERIFY(child<QRadioButton>(screen, "notepadRadio")->isChecked());
        uitest::savePng(&win, "reports");

        // The ranking in the text viewer, in the Notepad font.
        child<QCheckBox>(screen, "winsDrawsCheck")->setChecked(true);
        // With the Notepad radio checked, Display opens the text viewer titled with the slot
        // number.
        child<QPushButton>(screen, "displayButton")->click();
        auto* text = win.findChild<ui::TextViewer*>();
        QVERIFY(text);
        QCOMPARE(text->windowTitle(), QString("Ranks%1.txt").arg(slot));
        QVERIFY(text->editor()->toPlainText().contains("RANKINGS after Round 1"));
        // The " Win" column appears because the wins/draws box was checked just before.
        QVERIFY(text->editor()->toPlainText().contains(" Win"));
        text->close();

        // A web table in the browser window; a CSV file with its program.
        child<QRadioButton>(screen, "webTableRadio")->setChecked(true);
        child<QPushButton>(screen, "displayButton")->click();
        // A web table goes to the window's browser window rather than to the external opener, so
        // `opened` stays empty until the CSV.
        auto* browser = qobject_cast<ui::BrowserWindow*>(win.browserWindow.data());
        QVERIFY(browser);
        QVERIFY(browser->fileName().endsWith(QString("Ranks%1.htm").arg(slot)));
        QVERIFY(browser->view()->toPlainText().contains("RANKINGS after Round 1"));
        child<QRadioButton>(screen, "csvRadio")->setChecked(true);
        child<QPushButton>(screen, "displayButton")->click();
        // One entry shows that only the CSV, and not the web table, went to the external opener.
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened[0].endsWith(QString("Ranks%1.csv").arg(slot)));
        QCOMPARE(tw.prompter.messages.back(), "The report was written to " + opened[0].toStdString());
        // The real spreadsheet beside the web table under an Excel name: a zip of the workbook's parts.
        QCOMPARE(child<QRadioButton>(screen, "xlsxRadio")->text(), QString("Excel Spreadsheet (XLSX)"));
        QCOMPARE(child<QRadioButton>(screen, "excelRadio")->text(), QString("Web Table for Excel (XLS)"));
        child<QRadioButton>(screen, "xlsxRadio")->setChecked(true);
        child<QPushButton>(screen, "displayButton")->click();
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened[1].endsWith(QString("Ranks%1.xlsx").arg(slot)));
        QCOMPARE(tw.prompter.messages.back(), "The report was written to " + opened[1].toStdString());
        {
            QFile x(opened[1]);
            QVERIFY(x.open(QIODevice::ReadOnly));
            const QByteArray bytes = x.readAll();
            // An XLSX file is a zip archive. The "PK" signature and the worksheet entry name show
            // a real workbook was written, not the web table renamed.
            QVERIFY(bytes.startsWith("PK"));
            QVERIFY(bytes.contains("xl/worksheets/sheet1.xml"));
        }
        // CSV is checked again so that, when the screen is reopened, the remembered output choice
        // is CSV.
        child<QRadioButton>(screen, "csvRadio")->setChecked(true);

        // "Scroll Report": the ranking as a self-scrolling page in the program's scroll window, which
        // moves through it after its pause.
        w.settings().saveInt(app::kVortell, "Printer", "ScrollWaitS", 1);
        w.settings().saveInt(app::kVortell, "Printer", "ScrollLines", 20);
        child<QRadioButton>(screen, "ranksRadio")->setChecked(true);
        // The scroll report opens in the window's scroll window, titled with the .htm file it
        // shows.
        child<QPushButton>(screen, "scrollButton")->click();
        auto* scroll = qobject_cast<ui::ScrollWindow*>(win.scrollWindow.data());
        QVERIFY(scroll);
        QVERIFY(scroll->windowTitle().endsWith(QString("Ranks%1.htm").arg(slot)));
        QVERIFY(scroll->view()->toPlainText().contains("RANKINGS after Round 1"));
        // The window is made short, so the ranking is taller than the view and there is room to
        // scroll.
        scroll->resize(400, 90);
        // With the pause setting stored as 1 just before, the scroll position must leave 0 within
        // the three-second timeout.
        QTRY_VERIFY_WITH_TIMEOUT(scroll->position() > 0, 3000);
        uitest::savePng(scroll, "reports-scroll");
        scroll->close();

        // Match scores of every round to the printer: asked first; No prints nothing.
        child<QRadioButton>(screen, "matchScoresRadio")->setChecked(true);
        QTemporaryDir out;
        int printers = 0;
        // The printer dialog is replaced by a stub that counts its calls and sends output to a PDF
        // in a temporary directory. That lets the printed text be read back.
        screen->choosePrinter = [&](QPrinter& p) {
            ++printers;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(out.filePath("match.pdf"));
            return true;
        };
        // Answering No to the all-rounds question ends the print before the printer is chosen, so
        // the stub count stays 0.
        tw.prompter.answers = {app::Answer::No};
        child<QPushButton>(screen, "printerButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string(reports::kAllRoundsQuestion));
        QCOMPARE(printers, 0);
        tw.prompter.answers = {app::Answer::Yes};
        child<QPushButton>(screen, "printerButton")->click();
        QCOMPARE(printers, 1);
        const std::string printed = pdfText(out.filePath("match.pdf"));
        QVERIFY2(printed.find("ROUND 1") != std::string::npos, printed.c_str());
        QVERIFY2(printed.find("NS Score") != std::string::npos, printed.c_str());
        // The preview's title calls dotted lines user page breaks. The printed text must not
        // contain them.
        QVERIFY(printed.find("........") == std::string::npos);  // page breaks are not printed

        // The preview: asked, then the toolkit's preview of the pages the printer gets, as many.
        tw.prompter.answers = {app::Answer::Yes};
        child<QPushButton>(screen, "previewButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string(reports::kPreviewQuestion));
        // The newest preview dialog among the window's children is the one just opened.
        auto* preview = win.findChildren<QPrintPreviewDialog*>().last();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(),
                 QString("Printer Preview (Dotted Lines = User Page Breaks) - MatchScores%1.txt").arg(slot));
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        QVERIFY(pages);
        // QTRY waits until the preview has laid out its pages. Their count must then equal the
        // pages pdfinfo reports for the printed file.
        QTRY_VERIFY(pages->pageCount() > 0);
        QCOMPARE(pages->pageCount(), pdfPageCount(out.filePath("match.pdf")));
        uitest::savePng(preview, "reports-preview");
        preview->close();

        // The choices are kept for the run.
        child<QPushButton>(screen, "returnButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));
        // The reports screen is opened again from the event menu to show that the report, output
        // and wins/draws choices outlived the screen.
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("reportsButton")->click();
        screen = qobject_cast<ui::ReportsScreen*>(win.current());
        QVERIFY(screen);
        QVERIFY(child<QRadioButton>(screen, "matchScoresRadio")->isChecked());
        QVERIFY(child<QRadioButton>(screen, "csvRadio")->isChecked());
        QVERIFY(child<QCheckBox>(screen, "winsDrawsCheck")->isChecked());
        QVERIFY(!tw.prompter.unscripted);
    }

    void setsAndSavesThePrinterSettings() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        // The scored event gives the reports and printer-settings screens data to show; the slot
        // number is not needed here.
        makeEvent(tw);
        uitest::TestWindow win(tw);
        win.resize(1100, 700);
        win.open<ui::ReportsScreen>();
        win.show();
        child<QPushButton>(win.current(), "printerSettingsButton")->click();
        auto* screen = qobject_cast<ui::PrinterSettingsScreen*>(win.current());
        QVERIFY(screen);
        QCOMPARE(win.windowTitle(), QString("Set Printer Properties"));
        auto* tabs = child<QTabWidget>(screen, "tabs");
        // Four tabs are expected; the test visits them by index in turn, 0 to 3.
        QCOMPARE(tabs->count(), 4);
        // Nothing stored: the A4 table.
        QCOMPARE(child<QLabel>(screen, "RanksFontLabel")->text(), QString("Courier New 11"));
        QCOMPARE(child<QLabel>(screen, "TableFontLabel")->text(), QString("Courier New 8"));
        QCOMPARE(child<QComboBox>(screen, "TableOrientationCombo")->currentText(), QString("Portrait"));
        QCOMPARE(child<QComboBox>(screen, "assignsPerPageCombo")->currentText(), QString("20"));
        uitest::savePng(&win, "printer-settings");

        // The fan-fold preset changes the Ranks font to Courier New 14 and the check slips per
        // page to 6. The save check below expects that Ranks font.
        child<QPushButton>(screen, "fanFoldButton")->click();
        QCOMPARE(child<QLabel>(screen, "RanksFontLabel")->text(), QString("Courier New 14"));
        QCOMPARE(child<QComboBox>(screen, "RanksOrientationCombo")->currentText(), QString("Portrait"));
        QCOMPARE(child<QComboBox>(screen, "checkPerPageCombo")->currentText(), QString("6"));
        // Match orientation index 0 is expected to be saved as not landscape.
        child<QComboBox>(screen, "MatchOrientationCombo")->setCurrentIndex(0);
        // Choosing "Auto" is expected to be saved as a check-per-page count of 0.
        child<QComboBox>(screen, "checkPerPageCombo")->setCurrentIndex(0);  // "Auto"
        // The font dialog is replaced by a stub returning DejaVu Sans Mono 9. Every font button
        // pressed afterwards gets that font.
        screen->chooseFont = [](const QFont&, const QString&) {
            QFont f("DejaVu Sans Mono");
            f.setPointSize(9);
            return std::optional<QFont>(f);
        };
        child<QPushButton>(screen, "HistoryFontButton")->click();
        QCOMPARE(child<QLabel>(screen, "HistoryFontLabel")->text(), QString("DejaVu Sans Mono 9"));

        tabs->setCurrentIndex(1);
        // The colour dialog is stubbed to return 0x12, 0xAB, 0xEF. The setting stores it as
        // "#12ABEF", with a leading hash and upper-case hex digits.
        screen->chooseColour = [](const QColor&, const QString&) {
            return std::optional<QColor>(QColor(0x12, 0xAB, 0xEF));
        };
        child<QPushButton>(screen, "htmRowButton")->click();
        QCOMPARE(screen->settings().htmRow, std::string("#12ABEF"));
        uitest::savePng(&win, "printer-settings-colours");
        // Answering No to the restore question keeps the picked row colour.
        tw.prompter.answers = {app::Answer::No};
        child<QPushButton>(screen, "restoreColoursButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Restore the default HTM Color values?"));
        QCOMPARE(screen->settings().htmRow, std::string("#12ABEF"));
        tabs->setCurrentIndex(2);
        // The fonts tab's Ranks button takes the stubbed font. Its size 9 is what is saved as the
        // HTML ranks font size.
        child<QPushButton>(screen, "ranksFontButton")->click();
        QCOMPARE(child<QLabel>(screen, "ranksFontLabel")->text(), QString("DejaVu Sans Mono 9"));
        uitest::savePng(&win, "printer-settings-fonts");
        tabs->setCurrentIndex(3);
        child<QComboBox>(screen, "scrollSpeedCombo")->setCurrentText("35");
        uitest::savePng(&win, "printer-settings-scrolling");
        // Returning to the reports screen writes the settings. They are then read back from the
        // world's settings, not from the screen.
        child<QPushButton>(screen, "returnButton")->click();
        QVERIFY(qobject_cast<ui::ReportsScreen*>(win.current()));

        const auto saved = reports::loadReportSettings(w.settings());
        QCOMPARE(saved.font(reports::PrintKind::Ranks), (reports::PrintFont{"Courier New", 14, false}));
        QVERIFY(!saved.font(reports::PrintKind::Match).landscape);
        QCOMPARE(saved.font(reports::PrintKind::History).name, std::string("DejaVu Sans Mono"));
        QCOMPARE(saved.checkPerPage, 0);
        QCOMPARE(saved.htmRow, std::string("#12ABEF"));
        QCOMPARE(saved.htmRanksFontSize, 9);
        QCOMPARE(saved.scrollSpeed, 35);
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(ReportsScreenTest)
#include "tst_reports.moc"
