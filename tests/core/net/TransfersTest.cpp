// FTP uploads and SMTP mail against servers the test starts on 127.0.0.1: what the servers received,
// and every failure reported with the address and the reason, never with the password.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "app/TextUtil.h"
#include "net/Transfers.h"
#include "support/LocalServices.h"
#include "support/TestSupport.h"

using namespace kestrova;
using namespace kestrova::net;
using kestrova::test::fileBytes;
namespace fs = std::filesystem;

namespace {

// Fills n bytes from a fixed formula, so every run uploads the same content and it is not plain
// text; for example i = 1 gives 131, and i = 7 gives 7*131 + 1 = 918, masked to 150. i = 0 gives a
// zero byte, so a transfer that stopped at a NUL would not compare equal.
std::string bytesOf(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return s;
}

// Short limits keep a failing case from stalling the suite: 3 seconds to connect and 20 in all.
// The untrusted cases below pass "" here and expect FailureKind::Security.
Options quick(const std::string& caFile = "") {
    Options o;
    o.connectTimeout = std::chrono::seconds(3);
    o.totalTimeout = std::chrono::seconds(20);
    o.caFile = caFile;
    return o;
}

// The URL holds no user part; the login is passed to ftpUpload separately.
std::string ftpUrl(int port, const std::string& name) {
    return "ftp://127.0.0.1:" + std::to_string(port) + "/" + name;
}

}  // namespace

TEST(Base64, StandardEncoding) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Covers each padding case: one leftover byte gets two '=', two leftover bytes get one, and a
    // full group of three gets none. An empty input must give an empty output.
    for (const auto& c : std::vector<Case>{
             {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"00012345:pw", "MDAwMTIzNDU6cHc="}})
        EXPECT_EQ(base64(c.in), c.out) << c.in;
    // The length constructor is needed because the middle byte is NUL, which would end a plain C
    // string after the first byte.
    EXPECT_EQ(base64(std::string("\xFF\x00\x10", 3)), "/wAQ");
}

TEST(Ftp, ExplicitTlsUploadsTheFileWhole) {
    test::TempDir dir;
    test::TestCertificate cert(dir.path() / "cert");
    ASSERT_FALSE(cert.cert.empty()) << "openssl must be installed";
    // The password holds ':' and '@', which carry meaning inside a URL, so this upload tests that
    // the login arrives exactly as given. The same fragment is searched for in the error texts
    // below.
    test::FtpServer server(dir.path() / "root", "scorer", "pa:ss@word", "elradfmw", cert.both);
    // A non-positive port means the helper server did not start, so the test stops here rather
    // than report transfer failures.
    ASSERT_GT(server.port(), 0) << "python3-pyftpdlib must be installed";
    const fs::path local = dir.path() / "results.htm";
    const std::string bytes = bytesOf(600);
    std::ofstream(local, std::ios::binary) << bytes;

    std::vector<std::int64_t> seen;
    Options o = quick(cert.cert);
    // Only reports with a known total are kept, so the last one can be checked against the file
    // size.
    o.progress = [&](const Progress& p) {
        if (p.total > 0) seen.push_back(p.done);
        return true;
    };
    ftpUpload(o, ftpUrl(server.port(), "results.htm"), {"scorer", "pa:ss@word"}, local);
    EXPECT_EQ(fileBytes(dir.path() / "root" / "results.htm"), bytes);
    ASSERT_FALSE(seen.empty());
    // The last reported progress must equal the file's 600 bytes, so the callback saw the transfer
    // through to its end.
    EXPECT_EQ(seen.back(), 600);

    // The failures: a wrong password, an upload the server refuses, a certificate not trusted, and a
    // plain transfer where TLS is required. Each names the address and never the password.
    struct Case {
        std::string what;
        Login login;
        std::string ca;
        FailureKind kind;
    };
    // A second server over another root, with the same account but pyftpdlib's narrower permission
    // string "elr" with no write right. The login works there and only the store is refused.
    test::FtpServer readOnly(dir.path() / "ro", "scorer", "pa:ss@word", "elr", cert.both);
    for (const auto& c :
         std::vector<Case>{{"wrong password", {"scorer", "nope-secret"}, cert.cert, FailureKind::Refused},
                           {"refused upload", {"scorer", "pa:ss@word"}, cert.cert, FailureKind::Refused},
                           {"untrusted", {"scorer", "pa:ss@word"}, "", FailureKind::Security}}) {
        // Only the refused-upload case targets the read-only server; the chosen port is also the
        // address the message must name.
        const int port = c.what == "refused upload" ? readOnly.port() : server.port();
        try {
            ftpUpload(quick(c.ca), ftpUrl(port, "x.htm"), c.login, local);
            ADD_FAILURE() << c.what << " succeeded";
        } catch (const TransferError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port)), std::string::npos)
                << e.what();
            // "secret" would come from the wrong password "nope-secret", and "pa:ss" from the
            // right one; neither may appear in the text.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("pa:ss"), std::string::npos) << e.what();
        }
    }
    // The refused store must not have left even a partial file behind.
    EXPECT_FALSE(fs::exists(dir.path() / "ro" / "x.htm"));
}

/// Options that let a password go unencrypted, as the setting `setting` does, telling `told`.
Options plainAllowed(Options o, const std::string& setting, std::vector<std::string>* told = nullptr) {
    // Both the flag and the setting name are set; the setting name is what the warning quotes, as
    // checked below.
    o.plainPasswords.allowed = true;
    o.plainPasswords.setting = setting;
    // The notice is wired only when a list is given. The lambda holds the raw pointer, so that
    // list must outlive every use of the returned Options.
    if (told) o.plainPasswords.notice = [told](const std::string& m) { told->push_back(m); };
    return o;
}

TEST(Ftp, PlainOnlyWhenAskedAndNeverASilentFailure) {
    test::TempDir dir;
    test::FtpServer server(dir.path() / "root", "scorer", "pw", "elradfmw", "", 200000);
    ASSERT_GT(server.port(), 0) << "python3-pyftpdlib must be installed";
    const fs::path small = dir.path() / "small.txt";
    std::ofstream(small, std::ios::binary) << "a small file";
    FtpSettings plain;
    plain.security = Security::Plain;

    // The default asks for TLS, which a plain server cannot give.
    EXPECT_THROW(ftpUpload(quick(), ftpUrl(server.port(), "small.txt"), {"scorer", "pw"}, small),
                 TransferError);
    // The failed TLS attempt must not have stored anything.
    EXPECT_FALSE(fs::exists(dir.path() / "root" / "small.txt"));
    // A plain connection is asked for, but the password goes unencrypted only when that is allowed too;
    // then the user is told.
    try {
        // Security::Plain alone is not enough: without plainPasswords.allowed the upload must fail
        // with a Security failure.
        ftpUpload(quick(), ftpUrl(server.port(), "small.txt"), {"scorer", "pw"}, small, plain);
        ADD_FAILURE() << "the password went unencrypted unasked";
    } catch (const TransferError& e) {
        EXPECT_EQ(e.kind(), FailureKind::Security);
        // The password here is just "pw", so this check fails if the message quotes it anywhere.
        EXPECT_EQ(std::string(e.what()).find("pw"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(dir.path() / "root" / "small.txt"));
    std::vector<std::string> told;
    // Now both are given, so the upload goes through and exactly one warning is recorded.
    ftpUpload(plainAllowed(quick(), "Vortell/FTP/Plain", &told), ftpUrl(server.port(), "small.txt"),
              {"scorer", "pw"}, small, plain);
    EXPECT_EQ(fileBytes(dir.path() / "root" / "small.txt"), "a small file");
    // The warning names the full URL, file name included, and the setting that allowed it.
    EXPECT_EQ(told,
              std::vector<std::string>{"Warning: the password for " + ftpUrl(server.port(), "small.txt") +
                                       " is sent unencrypted (allowed by Vortell/FTP/Plain)"});

    // The server goes away in the middle of a slowed-down upload.
    const fs::path big = dir.path() / "big.bin";
    // 2,000,000 bytes is far past the 300,000 mark the callback watches for, so the server stops
    // while most of the file is still unsent.
    std::ofstream(big, std::ios::binary) << bytesOf(2'000'000);
    Options o = plainAllowed(quick(), "Vortell/FTP/Plain");
    bool stopped = false;
    o.progress = [&](const Progress& p) {
        // The flag makes the stop happen once, since the callback keeps being called after the
        // threshold is passed.
        if (p.done > 300'000 && !stopped) {
            stopped = true;
            server.stop();
        }
        return true;
    };
    EXPECT_THROW(ftpUpload(o, ftpUrl(server.port(), "big.bin"), {"scorer", "pw"}, big, plain), TransferError);
    // Confirms the progress did pass 300,000, so the throw came from the server stopping
    // mid-transfer and not from an earlier failure.
    EXPECT_TRUE(stopped);

    // A missing local file, and a server that never answers.
    try {
        // The server was stopped above, so getting LocalFile rather than a connection failure
        // shows that the missing local file is what gets reported.
        ftpUpload(plainAllowed(quick(), "Vortell/FTP/Plain"), ftpUrl(server.port(), "n.txt"),
                  {"scorer", "pw"}, dir.path() / "none.txt", plain);
        ADD_FAILURE();
    } catch (const TransferError& e) {
        EXPECT_EQ(e.kind(), FailureKind::LocalFile);
    }
    // Nothing ever answers on this port, so only the limits set below can end the call.
    test::SilentPort silent;
    Options slow = plainAllowed(quick(), "Vortell/FTP/Plain");
    // Tight limits of 1 second to connect and 3 in all, so the Timeout must come from these and
    // not from quick()'s 20 seconds.
    slow.connectTimeout = std::chrono::seconds(1);
    slow.totalTimeout = std::chrono::seconds(3);
    const auto start = std::chrono::steady_clock::now();
    try {
        ftpUpload(slow, ftpUrl(silent.port(), "small.txt"), {"scorer", "pw"}, small, plain);
        ADD_FAILURE();
    } catch (const TransferError& e) {
        EXPECT_EQ(e.kind(), FailureKind::Timeout) << e.what();
    }
    // The 10-second bound is below quick()'s 20-second total, so a call that ignored the tighter
    // limits would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Smtp, StartTlsLogInAndWhatTheServerReceived) {
    test::TempDir dir;
    test::TestCertificate cert(dir.path() / "cert");
    ASSERT_FALSE(cert.cert.empty()) << "openssl must be installed";
    const fs::path box = dir.path() / "box";
    // The checks below read each accepted message from box, as mail0.eml and then mail1.eml.
    test::SmtpServer server(box, cert, "scorer", "mail-secret");
    ASSERT_GT(server.port(), 0) << "python3-aiosmtpd must be installed";
    const std::string address = "smtp://127.0.0.1:" + std::to_string(server.port());
    const fs::path file = dir.path() / "Results1.htm";
    const std::string bytes = bytesOf(3000);
    std::ofstream(file, std::ios::binary) << bytes;

    Mail m;
    m.from = "scorer@club.example";
    m.to = {"ann@club.example"};
    m.bcc = {"bob@club.example", "cy@club.example"};
    m.subject = "Friday Swiss Results 07/03/2025";
    m.text = "Results attached";
    m.attachments = {file};
    // With the test certificate as CA, this is the one send expected to reach the box.
    sendMail(quick(cert.cert), address, {"scorer", "mail-secret"}, Security::Tls, m);
    const std::string got = fileBytes(box / "mail0.eml");
    // rfind from position 0 can only match at the start. So this checks the file begins with the
    // envelope: the sender, then every recipient in order, Bcc ones included.
    EXPECT_EQ(
        got.rfind(
            "FROM scorer@club.example\nRCPT ann@club.example\nRCPT bob@club.example\nRCPT cy@club.example\n",
            0),
        0u)
        << got;
    EXPECT_NE(got.find("To: ann@club.example\r\n"), std::string::npos);
    // The envelope lines end in a bare "\n", so only a CRLF header line could match. Bcc addresses
    // must reach the envelope but never the headers.
    EXPECT_EQ(got.find("bob@club.example\r\n"), std::string::npos) << "Bcc stays out of the headers";
    EXPECT_NE(got.find("Subject: Friday Swiss Results 07/03/2025\r\n"), std::string::npos);
    EXPECT_NE(got.find("filename=\"Results1.htm\""), std::string::npos);
    // The attachment's base64 is broken into CRLF lines in the message, so the breaks are removed
    // before looking for the whole encoding of the 3000 bytes.
    EXPECT_NE(app::replaceAll(got, "\r\n", "").find(base64(bytes)), std::string::npos) << "the file, whole";

    // A wrong password, no TLS where the server insists on it, and a certificate not trusted.
    struct Case {
        std::string what;
        Login login;
        Security security;
        std::string ca;
    };
    // None of these may deliver, and each message must name the address without the "secret" part
    // of either password.
    for (const auto& c :
         std::vector<Case>{{"wrong password", {"scorer", "other-secret"}, Security::Tls, cert.cert},
                           {"plain", {"scorer", "mail-secret"}, Security::Plain, cert.cert},
                           {"untrusted", {"scorer", "mail-secret"}, Security::Tls, ""}}) {
        try {
            sendMail(quick(c.ca), address, c.login, c.security, m);
            ADD_FAILURE() << c.what << " succeeded";
        } catch (const TransferError& e) {
            EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(server.port())),
                      std::string::npos)
                << e.what();
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
    // No second message arrived, so each failure above stopped before a mail was accepted.
    EXPECT_FALSE(fs::exists(box / "mail1.eml"));

    // Without TLS the password goes only where the settings allow it, and is said to go unencrypted.
    for (bool allowed : {false, true}) {
        std::vector<std::string> told;
        Options o = quick(cert.cert);
        if (allowed) o = plainAllowed(o, "Vortell/Email/PlainSMTP", &told);
        try {
            sendMail(o, address, {"scorer", "mail-secret"}, Security::Plain, m);
            ADD_FAILURE() << "this server takes no log-in without TLS";
        } catch (const TransferError& e) {
            EXPECT_EQ(e.kind() == FailureKind::Security, !allowed) << e.what();
        }
        // One warning for the allowed send, none for the refused one.
        EXPECT_EQ(told.size(), allowed ? 1u : 0u);
        if (allowed) {
            EXPECT_EQ(told[0], "Warning: the password for " + address +
                                   " is sent unencrypted (allowed by Vortell/Email/PlainSMTP)");
        }
    }
    // Even the allowed plain attempt delivered nothing.
    EXPECT_FALSE(fs::exists(box / "mail1.eml"));

    // The server gone.
    server.stop();
    // After stop, the same send that worked above must throw.
    EXPECT_THROW(sendMail(quick(cert.cert), address, {"scorer", "mail-secret"}, Security::Tls, m),
                 TransferError);
}
