// The program's mail: who it goes to, the files it carries, and a send through a local SMTP server.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/TextUtil.h"
#include "events/RecordCodec.h"
#include "players/PlayerLookup.h"
#include "publish/Mail.h"
#include "support/LocalServices.h"
#include "support/ResultsWorld.h"

using namespace kestrova;
using namespace kestrova::publish;
namespace fs = std::filesystem;

// draftFor puts a single recipient in To. With more than one, To is left empty and all of them go
// in Bcc joined by ';', and the attachments are carried over as given.
TEST(Mail, OneRecipientInToSeveralInBcc) {
    auto one = draftFor({"a@x.org"}, "S", {});
    EXPECT_EQ(one.to, "a@x.org");
    EXPECT_EQ(one.bcc, "");
    auto three = draftFor({"a@x.org", "b@x.org", "c@x.org"}, "S", {"f.htm"});
    EXPECT_EQ(three.to, "");
    EXPECT_EQ(three.bcc, "a@x.org;b@x.org;c@x.org");
    EXPECT_EQ(three.attachments.size(), 1u);
    // An address lacking either '@' or '.' is rejected, as is the empty string.
    for (const auto& [a, ok] : std::vector<std::pair<std::string, bool>>{
             {"a@x.org", true}, {"a@xorg", false}, {"a.x.org", false}, {"", false}})
        EXPECT_EQ(validAddress(a), ok) << a;
}

namespace {
// A results world of four teams whose name lookup reads from the shared in-memory player database,
// so members added with player() are seen by resultsRecipients.
struct MailWorld : test::ResultsWorld {
    std::shared_ptr<players::MemoryPlayerLookup> db = std::make_shared<players::MemoryPlayerLookup>();
    MailWorld() {
        build(4, 1, 2);
        // The world keeps its own pointer to the same database, so members added after this call
        // are still seen.
        w().names().setDatabase(db);
    }
    void player(const std::string& first, const std::string& last, const std::string& email,
                int emailResults) {
        players::MemberRecord m = players::initialiseMember();
        m.FirstName = first;
        m.Surname = last;
        m.Email = email;
        m.EmailResults = static_cast<uint8_t>(emailResults);
        db->addMember(m);
    }
};
}  // namespace

TEST(Mail, ResultsGoToPlayersOfTheEventAndToThoseWhoAlwaysWantThem) {
    MailWorld w;
    w.player("Ann", "Able", "ann@x.org", 0);   // only if playing: plays
    w.player("Bob", "Baker", "bob@x.org", 0);  // only if playing: does not play
    w.player("Cy", "Cole", "cy@x.org", 2);     // always
    w.player("Di", "Dent", "", 2);             // no address
    w.player("Ed", "Eddy", "ed@x.org", 1);     // never
    auto& names = w.comp(1).names;
    names.PlayerName(1, 1) = "Ann Able";
    names.PlayerName(1, 2) = "Ed Eddy";
    // runAsking runs resultsRecipients with the test prompter answering any question it asks; a No
    // answer turns the result into a refusal.
    auto recipients = [&] {
        return app::runAsking(w.prompter, [&](const app::Answers& a) {
            return resultsRecipients(w.store(), w.event, w.w().names(), a);
        });
    };
    auto r = recipients();
    ASSERT_TRUE(r) << r.refusal().message;
    // Di has no address and is skipped; Ed plays but never wants results. That leaves Ann, who
    // plays, and Cy, who always wants them.
    EXPECT_EQ(*r, (std::vector<std::string>{"ann@x.org", "cy@x.org"}));

    // An invalid address asks; No cancels the whole mail.
    w.player("Fay", "Fox", "fay-at-x", 2);
    // The next question gets No, so the invalid address cancels the whole list instead of being
    // skipped.
    w.prompter.no();
    EXPECT_TRUE(recipients().refusal().wasDeclined());
    EXPECT_EQ(w.prompter.shown.back().text, "Invalid Email Address 'fay-at-x' for Fay Fox. Continue?");
}

TEST(Mail, TheEventDataFilesAreTheSlotsRecords) {
    MailWorld w;
    // The subject is the event name followed by the event type's text.
    auto d = eventDataMail(w.ctx(), w.store(), w.event);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->subject, "Test Swiss Single Swiss Teams Event");
    // The first attachment is the event record, sized exactly kEventRecordLength, and the fourth
    // is the names record.
    ASSERT_EQ(d->attachments.size(), 4u);
    EXPECT_EQ(d->attachments[0].filename(), "WexEvents" + std::to_string(w.event) + ".dat");
    EXPECT_EQ(fs::file_size(d->attachments[0]), events::kEventRecordLength);
    EXPECT_EQ(fs::file_size(d->attachments[3]), events::kNamesRecordLength);
    std::ifstream in(d->attachments[0], std::ios::binary);
    std::vector<uint8_t> bytes(events::kEventRecordLength);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Decoding the attached bytes gives back the event name, so the file is the stored record
    // written unchanged.
    EXPECT_EQ(events::decodeEvent(bytes).EventName, "Test Swiss");
}

TEST(Mail, SentThroughTheRemoteServerWithItsLogIn) {
    test::TempDir dir;
    test::TestCertificate cert(dir.path() / "cert");
    ASSERT_FALSE(cert.cert.empty());
    test::SmtpServer server(dir.path() / "box", cert, "club", "smtp-pass");
    ASSERT_GT(server.port(), 0) << "python3-aiosmtpd must be installed";
    MailSettings s;
    // Remote delivery with a login. The password is not a field of MailSettings and is passed to
    // sendDraft on each call.
    s.remote = true;
    s.authorisation = true;
    s.server = "127.0.0.1";
    s.port = server.port();
    s.user = "club";
    s.from = "scorer@x.org";
    net::Options o;
    o.caFile = cert.cert;
    o.connectTimeout = std::chrono::seconds(3);
    const fs::path file = dir.path() / "r.htm";
    std::ofstream(file) << "<html>results</html>";

    auto draft = draftFor({"a@x.org", "b@x.org", "c@x.org"}, "Results", {file});
    auto sent = sendDraft(o, s, "smtp-pass", draft);
    EXPECT_TRUE(sent.ok) << sent.message;
    EXPECT_EQ(sent.message, "Email Sent Successfully!");
    std::ifstream in(dir.path() / "box" / "mail0.eml", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_NE(got.str().find("RCPT c@x.org"), std::string::npos);
    EXPECT_EQ(got.str().find("\r\nTo:"), std::string::npos) << "three recipients all go in Bcc";

    // A refused login gives a message starting "Error " with no trace of either password.
    auto failed = sendDraft(o, s, "wrong-pass", draft);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message.rfind("Error ", 0), 0u);
    EXPECT_EQ(failed.message.find("pass"), std::string::npos) << failed.message;
    // An attachment that does not exist stops the send, and the message names the file.
    draft.attachments.push_back(dir.path() / "gone.htm");
    EXPECT_EQ(sendDraft(o, s, "smtp-pass", draft).message,
              (dir.path() / "gone.htm").string() + " cannot be attached as it is still in use");

    // The settings keep everything but the password.
    app::MemorySettingsStore st;
    s.save(st);
    EXPECT_EQ(MailSettings::load(st).port, server.port());
    // The "none" default coming back shows that save wrote no Password key under kVortell, Email.
    EXPECT_EQ(st.get(app::kVortell, "Email", "Password", "none"), "none");
}
