// The Internet screen from the reports screen, against servers started here: the results file and its
// calendar entry sent to the results pages service, the national organisation's file, the connection
// test, and the event's data mailed from the send-mail screen through an SMTP server with STARTTLS.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "DrawAsking.h"
#include "EventMenuScreen.h"
#include "InternetScreen.h"
#include "MainWindow.h"
#include "ReportsScreen.h"
#include "SendMailScreen.h"
#include "UiTestSupport.h"
#include "draw/RoundDraw.h"
#include "events/EventList.h"
#include "events/EventRounds.h"
#include "support/LocalServer.h"
#include "support/LocalServices.h"
#include "support/TestEvent.h"

using namespace kestrova;
namespace fs = std::filesystem;

namespace {

/// Eight teams, round 1 drawn and scored.
int makeEvent(uitest::TestWorld& tw) {
    World& w = *tw.world;
    const int slot = test::makeTestEvent(w, 8, 3, 2);
    // The four Yes answers serve the questions the draw asks. Whatever is left over is cleared at
    // the end.
    for (int i = 0; i < 4; ++i) tw.prompter.answers.push_back(app::Answer::Yes);
    // drawRoundAsking's failure is thrown because QVERIFY returns from its function and cannot be
    // used in one that returns an int.
    if (!draw::drawRoundAsking(tw.prompter, w.openEvent(), w.standings(), w.names(), 1, draw::DrawChoices{}))
        throw std::runtime_error("round 1 not drawn");
    // Round 1 can span several component slots, and each one gets scores.
    for (int s : events::componentsOfRound(w.store(), slot, 1)) {
        auto& rec = w.store().slot(s);
        for (int t = 1; t <= rec.event.NumTables; ++t) {
            // Tables without a positive first board are skipped. The boards from the first board
            // onward, BoardsPerRound of them, are scored.
            const int first = rec.event.TableAssign(t, 1, 3);
            if (first <= 0) continue;
            for (int b = first; b < first + rec.event.BoardsPerRound; ++b)
                rec.contracts.at(b, t).NSScore = static_cast<int16_t>(rec.event.LinePart == 2 ? -100 : 420);
        }
    }
    auto& e = w.store().slot(slot).event;
    e.BWClub = "myclub";
    e.BWPassword = "bw-secret";
    // ClubNumber 123 shows up later in the masterpoint file's name, WexXML-123-.
    e.ClubNumber = "123";
    events::saveEvent(w.store(), slot);
    events::setEventHeaders(w.openEvent(), slot);
    // The script and its records are cleared, so the test starts from an empty prompter.
    tw.prompter.answers.clear();
    tw.prompter.messages.clear();
    tw.prompter.questions.clear();
    return slot;
}

// A missing file yields an empty string, so the find checks on it fail instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class InternetScreenTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void uploadsFilesAndMail() {
        uitest::TestWorld tw;
        World& w = *tw.world;
        const fs::path root = tw.dir.path().toStdString();
        test::LocalServer site(root / "site", true);  // the password goes only over TLS
        QVERIFY(site.port() > 0);
        test::TestCertificate cert(root / "cert");
        QVERIFY(!cert.cert.empty());
        // One file trusting both servers' certificates.
        {
            std::ofstream bundle(root / "trusted.pem");
            bundle << std::ifstream(cert.cert).rdbuf() << std::ifstream(site.certificate()).rdbuf();
        }
        // The SMTP server accepts only the user club with the password smtp-secret. Mail it
        // receives is stored under box.
        test::SmtpServer smtp(root / "box", cert, "club", "smtp-secret");
        QVERIFY2(smtp.port() > 0, "python3-aiosmtpd must be installed");
        // index.html answers the connection test at TestAddress. answer.txt is the upload reply,
        // and its event_id_1=Friday~ supplies the calendar entries.
        std::ofstream(root / "site" / "index.html") << "<html>up</html>";
        std::ofstream(root / "site" / "answer.txt")
            << "Upload Successful message = Successful event_id_1=Friday~";
        auto& set = w.settings();
        set.save(app::kWex, "BridgeWebs", "Address", site.url("api.cgi"));
        set.save(app::kVortell, "Internet", "TestAddress", site.url("index.html"));
        set.save(app::kVortell, "Internet", "CAFile", (root / "trusted.pem").string());
        const int slot = makeEvent(tw);

        uitest::TestWindow win(tw);
        win.resize(1100, 760);
        QStringList opened;
        // openExternal is replaced so that opened files are recorded instead of launched.
        win.openExternal = [&](const QString& path) {
            opened << path;
            return true;
        };
        win.showEventMenu();
        win.show();
        qobject_cast<ui::EventMenuScreen*>(win.current())->button("reportsButton")->click();
        auto* internetButton = win.current()->findChild<QPushButton*>("internetButton");
        QVERIFY(internetButton && internetButton->isEnabled());
        internetButton->click();
        auto* screen = qobject_cast<ui::InternetScreen*>(win.current());
        QVERIFY(screen);
        // The national organisation is not yet set to SBU, so the button offers the EBU file and
        // the mailbox button stays hidden.
        QCOMPARE(screen->findChild<QPushButton*>("nboFileButton")->text(), QString("Create EBU UMS File"));
        QVERIFY2(screen->findChild<QPushButton*>("emailMempadButton")->isHidden(), "the SBU's only");
        QCOMPARE(screen->findChild<QLineEdit*>("passwordEdit")->echoMode(), QLineEdit::Password);

        // The results file, attached to the calendar entry chosen.
        std::vector<std::string> offered;
        // The chooser records the lines it is offered and picks entry 1. That choice reaches the
        // posted body as event%5Fid=1, where %5F is an encoded underscore.
        screen->chooseCalendarEntry = [&](const std::vector<std::string>& lines) {
            offered = lines;
            return 1;
        };
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("bwCsvButton")->click();
        QCOMPARE(tw.prompter.questions.back(), std::string("Upload CSV File to myclub Bridgewebs site?"));
        // The single offered line comes from the reply's event_id_1=Friday~.
        QCOMPARE(offered, std::vector<std::string>{"   1 Friday"});
        QVERIFY2(tw.prompter.messages.back().rfind("Uploaded BridgeWebs file ", 0) == 0,
                 tw.prompter.messages.back().c_str());
        const std::string posted = readAll(root / "site" / "posted.txt");
        QVERIFY(posted.find("transfer=events") != std::string::npos);
        QVERIFY(posted.find("password=bw%2Dsecret&filename=") != std::string::npos);
        QVERIFY(posted.find("event%5Fid=1") != std::string::npos);
        QVERIFY(posted.find("%23Travellers") != std::string::npos);
        QCOMPARE(w.store().slot(slot).event.BWUploaded, events::kTrue);

        // The national organisation's file and its report, opened.
        screen->findChild<QPushButton*>("nboFileButton")->click();
        // The report written for the national organisation's file is handed to openExternal, and
        // it exists on disk.
        QVERIFY(!opened.isEmpty() && opened.back().endsWith("UMSReport.txt"));
        QVERIFY(fs::exists(opened.back().toStdString()));

        // The connection test answered Cancel does not connect.
        tw.prompter.answers.push_back(app::Answer::Cancel);
        screen->findChild<QPushButton*>("checkConnectionButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Internet Not Connected"));
        tw.prompter.answers.push_back(app::Answer::Ok);
        screen->findChild<QPushButton*>("checkConnectionButton")->click();
        QCOMPARE(tw.prompter.messages.back(), std::string("Internet Connected"));
        uitest::savePng(&win, "internet");

        // The event's data files through the send-mail screen.
        tw.prompter.answers.push_back(app::Answer::Yes);
        screen->findChild<QPushButton*>("emailEventButton")->click();
        auto* mail = qobject_cast<ui::SendMailScreen*>(win.current());
        QVERIFY(mail);
        // Four of the event's data files are attached.
        QCOMPARE(mail->findChild<QListWidget*>("attachmentsList")->count(), 4);
        mail->findChild<QLineEdit*>("toEdit")->setText("county@club.example");
        mail->findChild<QCheckBox*>("chkRemoteServer")->setChecked(true);
        mail->findChild<QCheckBox*>("chkAuthorisation")->setChecked(true);
        mail->findChild<QLineEdit*>("serverEdit")->setText("127.0.0.1");
        mail->findChild<QSpinBox*>("portSpin")->setValue(smtp.port());
        mail->findChild<QLineEdit*>("userEdit")->setText("club");
        // The wrong password fails first, and the message shown must not contain either password,
        // since both share the word secret.
        mail->findChild<QLineEdit*>("passwordEdit")->setText("wrong-secret");
        mail->findChild<QPushButton*>("sendButton")->click();
        QCOMPARE(mail->status().back(), QString("Error sending Email"));
        QVERIFY(tw.prompter.messages.back().find("secret") == std::string::npos);
        mail->findChild<QLineEdit*>("passwordEdit")->setText("smtp-secret");
        mail->findChild<QPushButton*>("sendButton")->click();
        QCOMPARE(mail->status().back(), QString("Email sent successfully"));
        QCOMPARE(tw.prompter.messages.back(), std::string("Email Sent Successfully!"));
        // The server saved the accepted mail as mail0.eml. It holds the RCPT line and the
        // names-file attachment, whose name carries the slot number.
        const std::string got = readAll(root / "box" / "mail0.eml");
        QVERIFY(got.find("RCPT county@club.example") != std::string::npos);
        QVERIFY(got.find("WexNames" + std::to_string(slot) + ".dat") != std::string::npos);
        uitest::savePng(&win, "sendmail");

        // A Scottish club: its masterpoint file once written goes to the SBU's mailbox.
        w.ctx().nbo = "SBU";
        set.save(app::kVortell, "Email", "MPMailbox", "mempad@sbu.example");
        mail->findChild<QPushButton*>("returnButton")->click();
        screen = qobject_cast<ui::InternetScreen*>(win.current());
        QVERIFY(screen);
        // Returning from the send-mail screen stored the port but not the password, which still
        // reads as the default none.
        QCOMPARE(set.get(app::kVortell, "Email", "Port", ""), std::to_string(smtp.port()));
        QCOMPARE(set.get(app::kVortell, "Email", "Password", "none"), std::string("none"));
        QCOMPARE(screen->findChild<QPushButton*>("nboFileButton")->text(), QString("Create SBU MEMPAD File"));
        auto* mempad = screen->findChild<QPushButton*>("emailMempadButton");
        QVERIFY(!mempad->isHidden());
        mempad->click();
        // Before a masterpoint file exists, the mailbox button only reports that it is missing.
        QCOMPARE(tw.prompter.messages.back(), std::string("Masterpoint File does not exist?"));
        // With Country set to Scotland, the file is created. The mailbox button then opens the
        // send-mail screen, addressed from MPMailbox, with that file as its one attachment.
        w.store().slot(slot).event.Country = "Scotland";
        screen->findChild<QPushButton*>("nboFileButton")->click();
        mempad->click();
        mail = qobject_cast<ui::SendMailScreen*>(win.current());
        QVERIFY(mail);
        QCOMPARE(mail->findChild<QLineEdit*>("toEdit")->text(), QString("mempad@sbu.example"));
        QVERIFY(mail->findChild<QLineEdit*>("subjectEdit")->text().endsWith(" MEMPAD File"));
        const auto* files = mail->findChild<QListWidget*>("attachmentsList");
        QCOMPARE(files->count(), 1);
        QVERIFY(files->item(0)->text().contains("WexXML-123-"));
        mail->findChild<QPushButton*>("returnButton")->click();
        QVERIFY(qobject_cast<ui::InternetScreen*>(win.current()));
        QVERIFY(!tw.prompter.unscripted);
    }
};

QTEST_MAIN(InternetScreenTest)
#include "tst_internet.moc"
