#pragma once
// A web server on 127.0.0.1 for the tests that talk to the network, stopped at the end of the test.
// It serves the files of a folder, and a few addresses that misbehave on purpose:
//   /slow/<seconds>   answers "late" after waiting that long
//   /truncated        announces 1000 bytes, sends 10 and closes the connection
//   /drip/<bytes>     announces that many bytes and sends one every 50 ms
//   /moved            (GET or POST) a 307 redirect to the address in the folder's "moved.txt"
// A POST to any address is kept: its address and body go to "posted.txt" in the folder (one POST
// after another, each as "<path>\n<body>\n"), and the answer is the folder's "answer.txt".
// A path ending in "/members" needs the log-in held in the file "<folder>/private.login"
// ("user:password"); without it the answer is 401.
// Made with `https`, it serves over TLS with a certificate for 127.0.0.1 made for the test
// (`certificate()` names the file a client is to trust).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kestrova::test {

class LocalServer {
  public:
    explicit LocalServer(const std::filesystem::path& folder, bool https = false) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path portFile = folder.parent_path() / (folder.filename().string() + ".port");
        std::string cert, key;
        if (https) {
            cert = (folder.parent_path() / (folder.filename().string() + ".crt")).string();
            key = (folder.parent_path() / (folder.filename().string() + ".key")).string();
            const std::string make =
                "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                key + "' -out '" + cert + "' >/dev/null 2>&1";
            if (std::system(make.c_str()) != 0) return;
            certificate_ = cert;
        }
        pid_ = fork();
        if (pid_ == 0) {
            static const char* script = R"(
import base64, functools, http.server, os, ssl, sys, time
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def answer(self, length, body):
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
    def moved(self):
        if self.path != '/moved':
            return False
        with open(self.directory + '/moved.txt') as f:
            target = f.read().strip()
        self.send_response(307)
        self.send_header('Location', target)
        self.send_header('Content-Length', '0')
        self.end_headers()
        return True
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
        if self.moved():
            return
        with open(self.directory + '/posted.txt', 'ab') as f:
            f.write(self.path.encode() + b'\n' + body + b'\n')
        try:
            with open(self.directory + '/answer.txt', 'rb') as f:
                answer = f.read()
        except OSError:
            self.send_error(404)
            return
        self.answer(len(answer), answer)
    def do_GET(self):
        if self.moved():
            return
        parts = self.path.split('/')
        if len(parts) == 3 and parts[1] == 'slow':
            time.sleep(float(parts[2]))
            self.answer(4, b'late')
        elif self.path == '/truncated':
            self.answer(1000, b'0123456789')
            self.close_connection = True
        elif len(parts) == 3 and parts[1] == 'drip':
            n = int(parts[2])
            self.send_response(200)
            self.send_header('Content-Length', str(n))
            self.end_headers()
            for _ in range(n):
                self.wfile.write(b'x')
                self.wfile.flush()
                time.sleep(0.05)
        elif self.path.endswith('/members'):
            login = open(os.path.join(sys.argv[1], 'private.login')).read().strip()
            want = 'Basic ' + base64.b64encode(login.encode()).decode()
            if self.headers.get('Authorization') != want:
                self.send_response(401)
                self.send_header('WWW-Authenticate', 'Basic realm="test"')
                self.send_header('Content-Length', '12')
                self.end_headers()
                self.wfile.write(b'Unauthorized')
            else:
                super().do_GET()
        else:
            super().do_GET()
h = functools.partial(Handler, directory=sys.argv[1])
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)
s.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    s.socket = context.wrap_socket(s.socket, server_side=True)
with open(sys.argv[2] + '.tmp', 'w') as f:
    f.write(str(s.server_address[1]))
os.rename(sys.argv[2] + '.tmp', sys.argv[2])
s.serve_forever()
)";
            if (https)
                execlp("python3", "python3", "-c", script, folder.c_str(), portFile.c_str(), cert.c_str(),
                       key.c_str(), (char*)nullptr);
            else
                execlp("python3", "python3", "-c", script, folder.c_str(), portFile.c_str(), (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(portFile);
            in >> port_;
        }
    }
    ~LocalServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    std::string url(const std::string& path) const {
        return std::string(certificate_.empty() ? "http" : "https") +
               "://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    /// The certificate of an https server, empty for http.
    const std::string& certificate() const { return certificate_; }
    /// 0 when the server did not start.
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string certificate_;
};

}  // namespace kestrova::test
