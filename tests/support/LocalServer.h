#pragma once
// A web server on 127.0.0.1 for the tests that talk to the network, stopped at the end of the test.
// It serves the files of a folder, and a few addresses that misbehave on purpose:
//   /slow/<seconds>   answers "late" after waiting that long
//   /truncated        announces 1000 bytes, sends 10 and closes the connection
//   /drip/<bytes>     announces that many bytes and sends one every 50 ms
// A POST to any address is kept: its address and body go to "posted.txt" in the folder (one POST
// after another, each as "<path>\n<body>\n"), and the answer is the folder's "answer.txt".
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kestrova::test {

class LocalServer {
  public:
    explicit LocalServer(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path portFile = folder.parent_path() / (folder.filename().string() + ".port");
        pid_ = fork();
        if (pid_ == 0) {
            static const char* script = R"(
import functools, http.server, sys, time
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
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', '0')))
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
        else:
            super().do_GET()
h = functools.partial(Handler, directory=sys.argv[1])
s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)
s.daemon_threads = True
with open(sys.argv[2] + '.tmp', 'w') as f:
    f.write(str(s.server_address[1]))
import os
os.rename(sys.argv[2] + '.tmp', sys.argv[2])
s.serve_forever()
)";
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
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    /// 0 when the server did not start.
    int port() const { return port_; }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace kestrova::test
