// The properties, prizes, masterpoint scale and electronic masterpoints screens offscreen: a typed
// adjustment kept to two decimals and a refused one cleared, prize rows stored leading places first,
// a scale stored or refused with its message, and a credit file named from the serial number.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <regex>

#include "EventDetailsScreen.h"
#include "EventMenuScreen.h"
#include "MainMenuScreen.h"
#include "MainWindow.h"
#include "MasterpointScaleScreen.h"
#include "MasterpointsScreen.h"
#include "PrizesScreen.h"
#include "PropertiesScreen.h"
#include "SendMailScreen.h"
#include "UiTestSupport.h"
#include "events/EventList.h"
#include "masterpoints/Prizes.h"
#include "masterpoints/Properties.h"
#include "support/TestEvent.h"
#include "support/Tools.h"

using namespace kestrova;

namespace {

// QTableWidget::item returns null for a cell that was never filled, so the item is created first.
// Setting its text then emits itemChanged, and the screens react to that as they would to typing,
// which is why the tests can check the reformatted text at once.
void setCell(QTableWidget* t, int row, int column, const QString& text) {
    if (!t->item(row, column)) t->setItem(row, column, new QTableWidgetItem);
    t->item(row, column)->setText(text);
}

}  // namespace

// Four cases, one per screen, each on its own event in a fresh TestWorld.
class MasterpointScreensTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void propertiesAreTypedIntoTheGridAndStored() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        // The grid is expected to hold one row per competitor, six here. Row 2 starts with strat
        // "A".
        const int slot = kestrova::test::makeTestEvent(w, 6, 4, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1100, 620}, uitest::Start::EventMenu);
        auto* menu = qobject_cast<ui::EventMenuScreen*>(win.current());
        QVERIFY(menu);
        QVERIFY(menu->button("propertiesButton")->isEnabled());
        menu->button("propertiesButton")->click();
        auto* screen = qobject_cast<ui::PropertiesScreen*>(win.current());
        QVERIFY(screen);
        auto* grid = screen->grid();
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->item(2, ui::PropertiesScreen::kStr)->text(), QString("A"));

        // The entry 2.345 is rounded to two decimals, giving 2.35. The stored value is read back
        // as 2.35f below.
        setCell(grid, 0, ui::PropertiesScreen::kAdj, "2.345");
        QCOMPARE(grid->item(0, ui::PropertiesScreen::kAdj)->text(), QString("2.35"));
        // Where the user's decimal separator is a comma, "1,5" is one and a half as "1.5" is; the grid,
        // like every file, shows it with a point.
        const bool decimalComma = QLocale().decimalPoint() == QLatin1String(",");
        // With a comma separator, "1,5" becomes "1.50" and is stored as 1.5. Otherwise the entry
        // is refused, the cell is left empty and the stored adjustment stays 0.
        setCell(grid, 4, ui::PropertiesScreen::kAdj, "1,5");
        QCOMPARE(grid->item(4, ui::PropertiesScreen::kAdj)->text(),
                 decimalComma ? QString("1.50") : QString());
        // A negative adjustment is accepted and padded to two decimals.
        setCell(grid, 5, ui::PropertiesScreen::kAdj, "-0.5");
        QCOMPARE(grid->item(5, ui::PropertiesScreen::kAdj)->text(), QString("-0.50"));
        // A non-numeric carry is refused with a message naming the text, and the cell is cleared.
        // A valid value typed afterwards into the same cell is kept.
        setCell(grid, 1, ui::PropertiesScreen::kCarry, "abc");
        QCOMPARE(tw.prompter.messages.back(), std::string("abc is a Non-Numeric Carry Forward"));
        QCOMPARE(grid->item(1, ui::PropertiesScreen::kCarry)->text(), QString());
        setCell(grid, 1, ui::PropertiesScreen::kCarry, "-4");
        // The category "lx" stays as typed, while the strat "c" is stored upper-case as "C".
        setCell(grid, 3, ui::PropertiesScreen::kCat, "lx");
        setCell(grid, 3, ui::PropertiesScreen::kStr, "c");
        // Total scores of a result file go into "Adj"; a file with a team beyond the grid changes nothing.
        auto xml = [&](const char* name, const char* teams) {
            const QString path = tw.dir.filePath(name);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><USEBIO><EVENT><SESSION>"
                               "<PARTICIPANTS>") +
                    teams + "</PARTICIPANTS></SESSION></EVENT></USEBIO>");
            return path.toStdString();
        };
        auto* fromXml = screen->findChild<QPushButton*>("carryFromXmlButton");
        // The Yes answers the confirmation question, and the queued path answers the file chooser.
        tw.prompter.answers.push_back(app::Answer::Yes);
        // Team 7 is beyond the six rows, so the whole file is refused. Team 3's score of 5 is not
        // applied either, and row 2's Adj stays empty.
        tw.prompter.paths.push_back(xml("bad.xml",
                                        "<TEAM TEAM_ID=\"3\"><TOTAL_SCORE>5</TOTAL_SCORE></TEAM>"
                                        "<TEAM TEAM_ID=\"7\"><TOTAL_SCORE>5</TOTAL_SCORE></TEAM>"));
        fromXml->click();
        QCOMPARE(tw.prompter.questions.back(),
                 std::string("Use Total Scores from an XML file as Carry Forward values?"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Team Number 7 too large"));
        QCOMPARE(grid->item(2, ui::PropertiesScreen::kAdj)->text(), QString());
        tw.prompter.answers.push_back(app::Answer::Yes);
        // Team 3 maps to grid row 2. Its 12.5 is shown as "12.50".
        tw.prompter.paths.push_back(
            xml("good.xml", "<TEAM TEAM_ID=\"3\"><TOTAL_SCORE>12.5</TOTAL_SCORE></TEAM>"));
        fromXml->click();
        QCOMPARE(grid->item(2, ui::PropertiesScreen::kAdj)->text(), QString("12.50"));
        // The folder of the chosen file is remembered under InitDirX for the next file choice.
        QCOMPARE(w.settings().get(app::kVortell, "Properties", "InitDirX", ""), tw.dir.path().toStdString());

        screen->competitor()->setCurrentIndex(4);  // team 4
        QCOMPARE(screen->members()->count(), 8);
        // Three members are ticked on purpose, so that the first OK is refused with the
        // two-exemption limit and the screen stays.
        for (int i : {0, 2, 5}) screen->members()->item(i)->setCheckState(Qt::Checked);
        uitest::savePng(&win, "properties");

        screen->findChild<QPushButton*>("okButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("No more than two exemptions allowed"));
        QCOMPARE(win.current(), screen);
        // With index 5 unticked, indices 0 and 2 remain. They are stored one-based as members 1
        // and 3.
        screen->members()->item(5)->setCheckState(Qt::Unchecked);
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventMenuScreen*>(win.current()));

        // Memory is cleared and the control slot and each of its components are reloaded from the
        // store. The properties read below therefore come from what OK wrote, not from the
        // screen's copy.
        w.store().clearMemory();
        w.store().load(slot);
        for (int k = 1; k <= w.store().slot(slot).event.NumComponents; ++k)
            w.store().load(w.store().slot(slot).event.Components[k]);
        const auto props = masterpoints::readProperties(w.store(), slot);
        // For float arguments QCOMPARE uses a fuzzy comparison, so 2.35f matches the stored value
        // despite rounding.
        QCOMPARE(props[0].adjust, 2.35f);
        QCOMPARE(props[1].carry, -4.0f);
        QCOMPARE(props[2].adjust, 12.5f);
        QCOMPARE(props[3].category, std::string("lx"));
        QCOMPARE(props[3].strat, std::string("C"));
        QCOMPARE(props[4].adjust, decimalComma ? 1.5f : 0.0f);
        QCOMPARE(props[5].adjust, -0.5f);
        const auto ex = masterpoints::readExemptions(w.store().slot(slot).event);
        QCOMPARE(ex.team, 4);
        QCOMPARE(ex.members, (std::vector<int>{1, 3}));
        QVERIFY(!tw.prompter.unscripted);
    }

    void prizeRowsAreStoredLeadingPlacesFirst() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = kestrova::test::makeTestEvent(w, 6, 4, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1000, 620});
        QVERIFY(win.open<ui::EventDetailsScreen>());
        auto* details = qobject_cast<ui::EventDetailsScreen*>(win.current());
        QVERIFY(details);
        auto* set = details->findChild<QPushButton*>("setPrizesButton");
        QVERIFY(set && set->isEnabled());
        set->click();
        auto* screen = qobject_cast<ui::PrizesScreen*>(win.current());
        QVERIFY(screen);
        auto* grid = screen->grid();
        setCell(grid, 0, 0, "m");
        setCell(grid, 0, 1, "2");
        setCell(grid, 1, 0, "P");
        setCell(grid, 1, 1, "x");
        screen->findChild<QPushButton*>("okButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("NonNumeric Number of Prizes on line 2"));
        QCOMPARE(win.current(), screen);
        // Once row 1 is fixed and an "L" row is added, OK is expected to go through and return to
        // the event details.
        setCell(grid, 1, 1, "3");
        setCell(grid, 2, 0, "L");
        setCell(grid, 2, 1, "1");
        uitest::savePng(&win, "prizes");
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventDetailsScreen*>(win.current()));
        const auto rows = masterpoints::readPrizes(w.store().readSlot(slot).event);
        QCOMPARE(static_cast<int>(rows.size()), 3);
        // Typed as M, P, L, the rows come back as P, M, L: leading places first, and with the
        // lower-case "m" upper-cased.
        QCOMPARE(rows[0].letter + rows[1].letter + rows[2].letter, std::string("PML"));
        QVERIFY(!tw.prompter.unscripted);
    }

    void theScaleIsStoredOrRefusedWithItsMessage() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const int slot = kestrova::test::makeTestEvent(w, 6, 4, 4);
        events::setEventHeaders(w.openEvent(), slot);
        uitest::TestWindow win(tw, {1000, 620});
        QVERIFY(win.open<ui::EventDetailsScreen>());
        auto* details = qobject_cast<ui::EventDetailsScreen*>(win.current());
        auto* mp = details->findChild<QPushButton*>("masterpointsButton");
        QVERIFY(mp && mp->isEnabled());
        mp->click();
        auto* screen = qobject_cast<ui::MasterpointScaleScreen*>(win.current());
        QVERIFY(screen);
        // findData selects the scale by its item data rather than its displayed text.
        screen->scale()->setCurrentIndex(screen->scale()->findData("EB"));
        // Column 0 becomes the stored TopAward and column 2 the PercentOfField. A percent of 120
        // is out of range, so OK reports it.
        setCell(screen->ebuGrid(), 0, 0, "3");
        setCell(screen->ebuGrid(), 0, 1, "1");
        setCell(screen->ebuGrid(), 0, 2, "120");
        // Yes answers the question about correcting the invalid scale, which keeps the screen
        // open.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("okButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Percent must be between 0 and 100"));
        QCOMPARE(tw.prompter.questions.back(), std::string("Do you want to correct the invalid Scale?"));
        QCOMPARE(win.current(), screen);
        setCell(screen->ebuGrid(), 0, 2, "25");
        screen->boardsPlayed()->setCurrentText("18-35");
        // The boards-played choice and the small-step box are checked in the stored event after
        // OK.
        screen->findChild<QCheckBox*>("smallStepCheck")->setChecked(true);
        uitest::savePng(&win, "mpscale");

        // The EBU list by place from the values on the screen, to the printer: 6 tables, roundUp(6 x 25%)
        // = 2 places, 3.00 and 1.00.
        screen->outputTo()->setCurrentText("Printer");
        const QString pdf = tw.dir.filePath("scale.pdf");
        // Printing calls this hook instead of a print dialog. Returning true accepts the printer,
        // which the hook has already set to write a PDF.
        screen->choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        screen->findChild<QPushButton*>("printEBButton")->click();
        // pdftotext with -layout keeps the columns lined up, so the regex can match heading, rule
        // and rows. On failure the printed text is shown.
        const auto printed = test::runTool("pdftotext -layout " + test::quoted(pdf.toStdString()) + " -").out;
        QVERIFY2(
            std::regex_search(printed, std::regex("Place +Green Pts +Local Pts\n=+\n +1 +3.00\n +2 +1.00\n")),
            printed.c_str());
        // No SP scale was entered, so printing it is expected to give only a message.
        screen->findChild<QPushButton*>("printSPButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("SP Scale - No entries"));
        screen->findChild<QPushButton*>("okButton")->click();
        QVERIFY(qobject_cast<ui::EventDetailsScreen*>(win.current()));
        const auto stored = w.store().readSlot(slot).event;
        QCOMPARE(stored.MPScale, std::string("EB"));
        QCOMPARE(stored.EBUScale[0].PercentOfField, 25.0f);
        QCOMPARE(stored.EBUScale[0].TopAward, 3.0f);
        QCOMPARE(stored.MPNumBoards, uint8_t(3));
        QVERIFY(stored.MPSmallStep != 0);
        QVERIFY(!tw.prompter.unscripted);
    }

    void theCreditFileIsNamedFromTheSerialNumber() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        kestrova::test::makeTestEvent(w, 6, 4, 4);
        uitest::TestWindow win(tw, {1100, 620}, uitest::Start::MainMenu);
        auto* menu = qobject_cast<ui::MainMenuScreen*>(win.current());
        QVERIFY(menu);
        auto* button = menu->findChild<QPushButton*>("masterpointsButton");
        QVERIFY(button->isEnabled());
        button->click();
        auto* screen = qobject_cast<ui::MasterpointsScreen*>(win.current());
        QVERIFY(screen);
        // The single test event is listed. Add stays disabled until a file name has been set.
        QCOMPARE(screen->currentEvents()->count(), 1);
        QVERIFY(!screen->findChild<QPushButton*>("addButton")->isEnabled());
        screen->findChild<QLineEdit*>("clubNameEdit")->setText("Hometown Bridge Club");
        screen->findChild<QLineEdit*>("clubNumberEdit")->setText("1234");
        screen->findChild<QPushButton*>("setFileNameButton")->click();
        // Club number 1234 appears padded to 001234, the serial as 0001, and the club's first word
        // "Hometown" ends the name.
        QCOMPARE(screen->fileName()->text(), QString("Zo001234-0001AHometown.csv"));
        QVERIFY(screen->findChild<QPushButton*>("addButton")->isEnabled());

        tw.prompter.answers.push_back(app::Answer::Yes);
        auto* serial = screen->findChild<QLineEdit*>("serialEdit");
        // 12345 is outside 0 to 9999. After Return and the queued Yes, the field is reset to "1".
        serial->setText("12345");
        QTest::keyClick(serial, Qt::Key_Return);
        QCOMPARE(tw.prompter.messages.back(),
                 std::string("Requested Serial Number is Non-Numeric or not in range 0 - 9999!"));
        QCOMPARE(serial->text(), QString("1"));
        // Add is now enabled, but with no event chosen it only asks for one.
        screen->findChild<QPushButton*>("addButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Please select an Event"));
        uitest::savePng(&win, "masterpoints");

        // A rejects file to the printer: one page for each certificate, numbered from the start number.
        const QString rejects = tw.dir.filePath("rejects.csv");
        {
            QFile f(rejects);
            f.open(QIODevice::WriteOnly);
            // Three rejects rows. The test expects two certificates from them, numbered from the
            // start number 7.
            f.write(
                "A,01/06/2024,Test Swiss,77,4321,Cy,Dee, 10 , 0 ,0,0,0,2024\n"
                "A,01/06/2024,Test Swiss,77,4322,Eve,Fox, 10 , 0 ,0,0,0,2024\n"
                "A,01/06/2024,Test Swiss,77,4323,Gil,Hay, 6 , 0 ,0,0,0,2024\n");
        }
        auto* startNo = screen->findChild<QLineEdit*>("startNoEdit");
        tw.prompter.answers.push_back(app::Answer::Yes);
        // Return on the start number field is answered by the queued Yes, which sets 7 as the
        // first certificate number.
        startNo->setText("7");
        QTest::keyClick(startNo, Qt::Key_Return);
        screen->outputTo()->setCurrentText("Printer");
        const QString pdf = tw.dir.filePath("certificates.pdf");
        screen->choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        tw.prompter.paths.push_back(rejects.toStdString());
        screen->findChild<QPushButton*>("rejectsButton")->click();
        // Two certificates printed from 7 leave the start number at 9.
        QCOMPARE(startNo->text(), QString("9"));
        QCOMPARE(w.settings().get(app::kWex, "Masterpoints", "InitDir", ""), tw.dir.path().toStdString());
        const auto info = test::runTool("pdfinfo " + test::quoted(pdf.toStdString()));
        const auto pages = info.out.find("Pages:");
        QVERIFY2(pages != std::string::npos, info.out.c_str());
        // Six characters past "Pages:", std::stoi skips the spaces and reads the count.
        QCOMPARE(std::stoi(info.out.substr(pages + 6)), 2);
        const auto printed = test::runTool("pdftotext -layout " + test::quoted(pdf.toStdString()) + " -").out;
        QVERIFY2(printed.find("No. 000007") != std::string::npos, printed.c_str());
        QVERIFY2(printed.find("Player: Eve Fox") != std::string::npos, printed.c_str());
        QVERIFY2(printed.find("No. 000008") != std::string::npos, printed.c_str());
        // No run of six dots may appear anywhere in the printed certificates.
        QVERIFY(printed.find("......") == std::string::npos);

        // A finalised credit file goes out by the common send, to the NBO's masterpoint mailbox.
        w.settings().save(app::kVortell, "Email", "MPMailbox", "mp@nbo.example");
        // The file is written where the screen lists credit files, with serial 0009 so that its
        // name cannot be the one set earlier.
        const auto dcFile = w.ctx().programFolder / "Masterpoints" / "Zo001234-0009AHometown.csv";
        {
            QFile f(QString::fromStdString(dcFile.string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("C,Total Awards,Total Sent,Total Printed\nT, 0, 0, 0\n");
        }
        // The screen is left and reopened, and the club is set again, before the file is looked
        // for in the list.
        win.showMainMenu();
        qobject_cast<ui::MainMenuScreen*>(win.current())
            ->findChild<QPushButton*>("masterpointsButton")
            ->click();
        screen = qobject_cast<ui::MasterpointsScreen*>(win.current());
        QVERIFY(screen);
        screen->findChild<QLineEdit*>("clubNameEdit")->setText("Hometown Bridge Club");
        screen->findChild<QLineEdit*>("clubNumberEdit")->setText("1234");
        screen->findChild<QPushButton*>("setFileNameButton")->click();
        const auto found = screen->files()->findItems("Zo001234-0009AHometown.csv", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        screen->files()->setCurrentItem(found.front());
        screen->findChild<QPushButton*>("emailButton")->click();
        auto* mail = qobject_cast<ui::SendMailScreen*>(win.current());
        QVERIFY(mail);
        // The recipient comes from the MPMailbox setting and the subject from the club name. The
        // chosen file is the only attachment.
        QCOMPARE(mail->findChild<QLineEdit*>("toEdit")->text(), QString("mp@nbo.example"));
        QCOMPARE(mail->findChild<QLineEdit*>("subjectEdit")->text(),
                 QString("Electronic MP Submission from Hometown Bridge Club"));
        QCOMPARE(mail->findChild<QListWidget*>("attachmentsList")->count(), 1);
        mail->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::MasterpointsScreen*>(win.current()));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(MasterpointScreensTest)
#include "tst_masterpoints.moc"
