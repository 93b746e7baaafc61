// Transfers against a web server the test starts on 127.0.0.1: what arrives, and how each kind of
// failure is told apart and leaves the local copy alone.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "net/Client.h"
#include "net/Download.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::net;
using kestrova::test::fileBytes;
using kestrova::test::LocalServer;
using kestrova::test::TempDir;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
struct Site {
    TempDir dir;
    LocalServer server{dir / "site"};
    Site() { std::ofstream(dir / "site" / "list.csv", std::ios::binary) << "a,b,c\n"; }
};

/// Runs `transfer` and gives the failure it threw (a test failure when it succeeded).
template <class F>
TransferError failureOf(F&& transfer) {
    try {
        transfer();
    } catch (const TransferError& e) {
        return e;
    }
    ADD_FAILURE() << "the transfer succeeded";
    return TransferError(FailureKind::Transfer, "", "");
}
}  // namespace

TEST(NetClient, DownloadReplacesTheFileOnlyWhenTheWholeAnswerArrived) {
    Site site;
    ASSERT_NE(site.server.port(), 0);
    const fs::path target = site.dir / "out" / "list.csv";
    Client client;
    client.download(site.server.url("list.csv"), target);
    EXPECT_EQ(fileBytes(target), "a,b,c\n");
    EXPECT_EQ(client.get(site.server.url("list.csv")), "a,b,c\n");

    struct Case {
        std::string path;
        FailureKind kind;
        long status;
        std::string reasonPart;
    } cases[] = {
        {"nothing.csv", FailureKind::HttpStatus, 404, "HTTP status 404"},
        {"truncated", FailureKind::Transfer, 200, "990 bytes remaining"},
    };
    for (const auto& c : cases) {
        const std::string address = site.server.url(c.path);
        TransferError e = failureOf([&] { client.download(address, target); });
        EXPECT_EQ(e.kind(), c.kind) << c.path << ": " << e.what();
        EXPECT_EQ(e.address(), address);
        EXPECT_EQ(e.httpStatus(), c.status) << c.path;
        EXPECT_NE(e.reason().find(c.reasonPart), std::string::npos) << e.reason();
        EXPECT_EQ(std::string(e.what()), address + ": " + e.reason());
        // The copy fetched before is whole, and no partial file is left beside it.
        EXPECT_EQ(fileBytes(target), "a,b,c\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(site.dir / "out"), fs::directory_iterator()), 1);
    }

    // The thin form keeps its contract: true on success, false on any failure, never a throw.
    EXPECT_TRUE(downloadToFile(site.server.url("list.csv"), site.dir / "thin.csv"));
    EXPECT_FALSE(downloadToFile(site.server.url("nothing.csv"), site.dir / "thin.csv"));
    EXPECT_FALSE(downloadToFile("", site.dir / "empty"));
    EXPECT_FALSE(fs::exists(site.dir / "empty"));
}

TEST(NetClient, ASlowAnswerRunsIntoTheTimeLimit) {
    Site site;
    ASSERT_NE(site.server.port(), 0);
    Options o;
    o.totalTimeout = 500ms;
    const auto start = std::chrono::steady_clock::now();
    TransferError e = failureOf([&] { Client(o).get(site.server.url("slow/5")); });
    EXPECT_EQ(e.kind(), FailureKind::Timeout) << e.what();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(Client().get(site.server.url("slow/0.1")), "late");
}

TEST(NetClient, CancellationByFlagOrByTheProgressCallback) {
    Site site;
    ASSERT_NE(site.server.port(), 0);
    const fs::path target = site.dir / "dripped";

    // The flag, set from another thread while the server keeps the answer back.
    std::atomic<bool> cancel{false};
    Options byFlag;
    byFlag.cancel = &cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    TransferError e = failureOf([&] { Client(byFlag).download(site.server.url("slow/10"), target); });
    canceller.join();
    EXPECT_EQ(e.kind(), FailureKind::Cancelled) << e.what();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(fs::exists(target));

    // The callback sees the bytes arrive against the announced size, and stops the transfer.
    Progress last;
    Options byCallback;
    byCallback.progress = [&](const Progress& p) {
        last = p;
        return p.done < 5;
    };
    e = failureOf([&] { Client(byCallback).download(site.server.url("drip/200"), target); });
    EXPECT_EQ(e.kind(), FailureKind::Cancelled) << e.what();
    EXPECT_EQ(last.total, 200);
    EXPECT_GE(last.done, 5);
    EXPECT_LT(last.done, 200);
    EXPECT_FALSE(fs::exists(target));
}

TEST(NetClient, AddressesThatCannotBeFetched) {
    TempDir dir;
    struct Case {
        std::string address;
        FailureKind kind;
        std::string shown;
    } cases[] = {
        {"", FailureKind::BadAddress, ""},
        {"ftp://127.0.0.1/list", FailureKind::BadAddress, "ftp://127.0.0.1/list"},
        // Nothing listens on port 1; the user name and password never reach the message.
        {"http://user:secret@127.0.0.1:1/x", FailureKind::Connect, "http://127.0.0.1:1/x"},
    };
    for (const auto& c : cases) {
        TransferError e = failureOf([&] { Client().download(c.address, dir / "x"); });
        EXPECT_EQ(e.kind(), c.kind) << c.address << ": " << e.what();
        EXPECT_EQ(e.address(), c.shown);
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
        EXPECT_FALSE(e.reason().empty());
    }
    EXPECT_FALSE(fs::exists(dir / "x"));
}

// A password goes to an http address only when the setting allows it, and is said to go unencrypted
// each time; from an https address it never follows a redirect to an http one.
TEST(NetClient, APasswordGoesUnencryptedOnlyWhenAllowedAndNeverByARedirect) {
    TempDir dir;
    LocalServer plain(dir / "plain");
    LocalServer secure(dir / "secure", true);
    ASSERT_GT(plain.port(), 0);
    ASSERT_GT(secure.port(), 0) << "openssl must be installed";
    std::ofstream(dir / "plain" / "answer.txt") << "taken";
    std::ofstream(dir / "secure" / "answer.txt") << "taken";
    std::ofstream(dir / "plain" / "list.csv") << "a,b\n";
    const fs::path posted = dir / "plain" / "posted.txt";
    std::vector<std::string> told;
    Options o;
    o.caFile = secure.certificate();
    o.bodyHoldsPassword = true;
    o.plainPasswords.setting = "Vortell/Internet/PlainHTTP";
    o.plainPasswords.notice = [&](const std::string& m) { told.push_back(m); };

    auto e = failureOf([&] { Client(o).post(plain.url("api.cgi"), "club=c&password=secret"); });
    EXPECT_EQ(e.kind(), FailureKind::Security);
    EXPECT_NE(std::string(e.what()).find("Vortell/Internet/PlainHTTP"), std::string::npos) << e.what();
    EXPECT_FALSE(fs::exists(posted)) << "nothing was sent";
    Options basic = o;
    basic.bodyHoldsPassword = false;
    basic.userPassword = "club:secret";
    EXPECT_EQ(failureOf([&] { Client(basic).get(plain.url("list.csv")); }).kind(), FailureKind::Security);
    EXPECT_TRUE(told.empty());
    basic.userPassword.clear();
    EXPECT_EQ(Client(basic).get(plain.url("list.csv")), "a,b\n") << "a request without a password goes";

    o.plainPasswords.allowed = true;
    EXPECT_EQ(Client(o).post(plain.url("api.cgi"), "club=c&password=secret"), "taken");
    EXPECT_EQ(fileBytes(posted), "/api.cgi\nclub=c&password=secret\n");
    EXPECT_EQ(told, std::vector<std::string>{"Warning: the password for " + plain.url("api.cgi") +
                                             " is sent unencrypted (allowed by Vortell/Internet/PlainHTTP)"});

    // The secure address sends it on to the plain one: not followed, even where plain is allowed.
    fs::remove(posted);
    std::ofstream(dir / "secure" / "moved.txt") << plain.url("api.cgi");
    e = failureOf([&] { Client(o).post(secure.url("moved"), "club=c&password=secret"); });
    EXPECT_EQ(e.kind(), FailureKind::Security) << e.what();
    EXPECT_NE(std::string(e.what()).find("redirect"), std::string::npos) << e.what();
    basic.userPassword = "club:secret";
    basic.plainPasswords.allowed = true;
    EXPECT_EQ(failureOf([&] { Client(basic).get(secure.url("moved")); }).kind(), FailureKind::Security);
    EXPECT_FALSE(fs::exists(posted));
    EXPECT_EQ(told.size(), 1u);
    // A redirect from https to https is followed as before.
    std::ofstream(dir / "secure" / "moved.txt", std::ios::trunc) << secure.url("api.cgi");
    EXPECT_EQ(Client(o).post(secure.url("moved"), "club=c&password=secret"), "taken");
}
