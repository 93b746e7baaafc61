#pragma once
// An FTP server (plain or with explicit TLS) and an SMTP server (STARTTLS and a log-in required) on
// 127.0.0.1 for the tests, each a Python process stopped at the end of the test. The FTP server keeps
// the files it receives in its folder; the SMTP server writes each mail it accepts as "mailN.eml" in
// its folder, the envelope first ("FROM <address>", "RCPT <address>" lines), then the message.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::test {

/// A self-signed certificate for 127.0.0.1 made at test time: the certificate and key files, and one
/// file holding both.
struct TestCertificate {
    std::string cert, key, both;
    explicit TestCertificate(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        cert = (folder / "server.crt").string();
        key = (folder / "server.key").string();
        both = (folder / "server.pem").string();
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert + "' >/dev/null 2>&1 && cat '" + cert + "' '" + key + "' > '" + both +
            "'";
        if (std::system(make.c_str()) != 0) cert.clear();
    }
};

/// A Python server process: started with a script and arguments, its port read from a file it writes.
class PythonServer {
  public:
    PythonServer(const std::string& script, const std::filesystem::path& portFile,
                 std::vector<std::string> args) {
        std::filesystem::remove(portFile);
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<const char*> argv{KESTROVA_TEST_PYTHON, "-c", script.c_str(), portFile.c_str()};
            for (const auto& a : args) argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(KESTROVA_TEST_PYTHON, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(portFile);
            in >> port_;
        }
    }
    ~PythonServer() { stop(); }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;
    /// Kills the server at once (a server gone in the middle of a transfer).
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

/// pyftpdlib serving `root` to one user. `perm` is pyftpdlib's permission string ("elradfmw" may
/// write, "elr" only read); `tlsPem` (certificate and key) requires explicit TLS on control and data;
/// `readLimit` (bytes a second, plain only) slows uploads down.
inline std::string ftpScript() {
    return R"(
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.disable(logging.CRITICAL)
portfile, root, user, pw, perm, pem, limit = sys.argv[1:8]
a = DummyAuthorizer()
a.add_user(user, pw, root, perm=perm)
if pem:
    class H(TLS_FTPHandler):
        pass
    H.certfile = pem
    # A client may begin the data connection's handshake before its command: go on reading it.
    class SecureData(TLS_DTPHandler):
        def readable(self):
            return True if self._ssl_accepting or self._ssl_want_read else super().readable()
    H.dtp_handler = SecureData
    H.tls_control_required = True
    H.tls_data_required = True
else:
    class H(FTPHandler):
        pass
    if int(limit) > 0:
        class D(ThrottledDTPHandler):
            pass
        D.read_limit = int(limit)
        H.dtp_handler = D
H.authorizer = a
H.auth_failed_timeout = 0.1
s = FTPServer(('127.0.0.1', 0), H)
with open(portfile + '.tmp', 'w') as f:
    f.write(str(s.address[1]))
os.rename(portfile + '.tmp', portfile)
s.serve_forever()
)";
}

class FtpServer : public PythonServer {
  public:
    FtpServer(const std::filesystem::path& root, const std::string& user, const std::string& password,
              const std::string& perm = "elradfmw", const std::string& tlsPem = "", int readLimit = 0)
        : PythonServer(ftpScript(), root.parent_path() / (root.filename().string() + ".port"),
                       {make(root), user, password, perm, tlsPem, std::to_string(readLimit)}) {}

  private:
    static std::string make(const std::filesystem::path& root) {
        std::filesystem::create_directories(root);
        return root.string();
    }
};

/// aiosmtpd on 127.0.0.1: STARTTLS required before anything else, then the log-in `user`/`password`.
inline std::string smtpScript() {
    return R"(
import os, socket, ssl, sys, time
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
import logging
logging.disable(logging.CRITICAL)
portfile, folder, cert, key, user, pw = sys.argv[1:7]
os.makedirs(folder, exist_ok=True)
class Handler:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(folder) if f.endswith('.eml')])
        tmp = os.path.join(folder, 'mail%d.tmp' % n)
        with open(tmp, 'wb') as f:
            f.write(b'FROM ' + envelope.mail_from.encode() + b'\n')
            for r in envelope.rcpt_tos:
                f.write(b'RCPT ' + r.encode() + b'\n')
            f.write(envelope.original_content or envelope.content)
        os.rename(tmp, os.path.join(folder, 'mail%d.eml' % n))
        return '250 OK'
def authenticate(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login.decode() == user and data.password.decode() == pw
    return AuthResult(success=ok, handled=False)
probe = socket.socket()
probe.bind(('127.0.0.1', 0))
port = probe.getsockname()[1]
probe.close()
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
c = Controller(Handler(), hostname='127.0.0.1', port=port, tls_context=context, require_starttls=True,
               authenticator=authenticate, auth_required=True, auth_require_tls=True)
c.start()
with open(portfile + '.tmp', 'w') as f:
    f.write(str(port))
os.rename(portfile + '.tmp', portfile)
while True:
    time.sleep(3600)
)";
}

class SmtpServer : public PythonServer {
  public:
    SmtpServer(const std::filesystem::path& folder, const TestCertificate& c, const std::string& user,
               const std::string& password)
        : PythonServer(smtpScript(), folder.parent_path() / (folder.filename().string() + ".port"),
                       {folder.string(), c.cert, c.key, user, password}) {}
};

/// A port that takes connections and never says a word (a server that does not answer).
class SilentPort {
  public:
    SilentPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(fd_, 8) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace kestrova::test
