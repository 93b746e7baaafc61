// The live results' web server on the web library: the module of the program that is loaded when a
// server first starts (see live/HttpServer.h). It answers every request by the handler it is given.
#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "live/HttpServer.h"

namespace kestrova::live {

namespace {

/// Waits until `fd` can be read (`events` POLLIN) or written (POLLOUT), at most `ms` milliseconds.
bool ready(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

/// An event counter the threads of the server signal each other by (a file, so that it can be waited
/// for beside a connection).
class Signal {
  public:
    /// `tokens`: every raise is taken by one waiter; else it stays raised for everyone.
    explicit Signal(bool tokens)
        : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | (tokens ? EFD_SEMAPHORE : 0))) {}
    ~Signal() {
        if (fd_ >= 0) ::close(fd_);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void raise() const {
        const uint64_t one = 1;
        if (fd_ >= 0 && ::write(fd_, &one, sizeof one) != sizeof one) return;  // full: raised already
    }
    /// Takes one token (or the raised state); false when there was none.
    bool take() const {
        uint64_t v = 0;
        return fd_ >= 0 && ::read(fd_, &v, sizeof v) == sizeof v;
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

/// The connections of the server: a worker thread for each, made as they come up to `max`; a
/// connection beyond them waits (not yet accepted) until one ends. While one waits, `crowded` holds a
/// token: a connection that is only kept open for its phone's next request hands its place over.
class BoundedPool : public httplib::TaskQueue {
  public:
    BoundedPool(size_t max, const Signal& crowded) : max_(std::max<size_t>(max, 2)), crowded_(crowded) {}
    ~BoundedPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::unique_lock<std::mutex> lock(m_);
        if (!closing_ && busy_ >= max_) {
            crowded_.raise();
            room_.wait(lock, [&] { return closing_ || busy_ < max_; });
            crowded_.take();  // not handed over: a place came free by itself
        }
        jobs_.push_back(std::move(fn));
        ++busy_;
        // A thread woken for an earlier job may not have taken it yet: a new thread is made whenever
        // the jobs waiting outnumber the threads waiting.
        if (jobs_.size() > idle_ && threads_.size() < max_)
            threads_.emplace_back([this] { work(); });
        else
            ready_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (down_) return;
            down_ = closing_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

  private:
    void work() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            ++idle_;
            ready_.wait(lock, [&] { return down_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;
            auto fn = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            fn();
            lock.lock();
            --busy_;
            room_.notify_one();
        }
    }

    const size_t max_;
    const Signal& crowded_;
    std::mutex m_;
    std::condition_variable ready_, room_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t busy_ = 0, idle_ = 0;
    bool closing_ = false, down_ = false;
};

/// One phone's connection: reads through a small buffer (the request is read a byte at a time) and
/// gives up on a phone that is silent or does not take its answer within the time limits.
class Connection final : public httplib::Stream {
  public:
    Connection(int sock, int readMs, int writeMs) : sock_(sock), readMs_(readMs), writeMs_(writeMs) {}

    bool is_readable() const override { return buffered() || ready(sock_, POLLIN, readMs_); }
    /// Writable, and the phone is still there (it has not closed its side).
    bool is_writable() const override {
        if (!ready(sock_, POLLOUT, writeMs_)) return false;
        if (!ready(sock_, POLLIN, 0)) return true;
        char c;
        return ::recv(sock_, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }
    ssize_t read(char* ptr, size_t size) override {
        if (!buffered()) {
            if (!ready(sock_, POLLIN, readMs_)) return -1;
            if (size >= sizeof buf_) return receive(ptr, size);
            const ssize_t n = receive(buf_, sizeof buf_);
            if (n <= 0) return n;
            at_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, end_ - at_);
        std::memcpy(ptr, buf_ + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        if (!ready(sock_, POLLOUT, writeMs_)) return -1;
        for (;;) {
            const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { name(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { name(false, ip, port); }
    socket_t socket() const override { return sock_; }

    /// Part of a request already read and not yet taken.
    bool buffered() const { return at_ < end_; }

  private:
    ssize_t receive(char* to, size_t size) const {
        for (;;) {
            const ssize_t n = ::recv(sock_, to, size, 0);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    void name(bool remote, std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        auto* sa = reinterpret_cast<sockaddr*>(&a);
        if ((remote ? ::getpeername(sock_, sa, &len) : ::getsockname(sock_, sa, &len)) != 0) return;
        char host[NI_MAXHOST], serv[NI_MAXSERV];
        if (::getnameinfo(sa, len, host, sizeof host, serv, sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) !=
            0)
            return;
        ip = host;
        port = std::atoi(serv);
    }

    int sock_, readMs_, writeMs_;
    char buf_[4096];
    size_t at_ = 0, end_ = 0;
};

/// The library's server with two things of our own. Its queue of connections not yet accepted is as
/// long as the system allows, so that a room of phones connecting at once is not turned away (the
/// library asks for five). And a connection kept open between a phone's requests waits for the next
/// one asleep, not by looking at it a hundred times a second, so that phones that keep their
/// connections cost nothing between score entries; it is closed at once when the server stops or a
/// new connection needs its place.
class LiveHttp final : public httplib::Server {
  public:
    /// After a bind: the longest queue of waiting connections.
    bool widenQueue() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
    /// Ends every wait for a next request (before stop).
    void closing() { stopping_.raise(); }
    const Signal& crowded() const { return crowded_; }

  private:
    bool process_and_close_socket(socket_t sock) override {
        // An answer is written as its head, then its body: without this the body waits for the
        // phone's acknowledgement of the head, which a phone delays by 40 ms.
        const int on = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Connection strm(sock, static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                        static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!strm.buffered() && !nextRequest(sock)) break;
            bool closed = false;
            ok = process_request(strm, left == 1, closed, nullptr);
            if (!ok || closed) break;
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    /// Waits for the next request on a connection: false when the phone stayed silent for the
    /// keep-alive time, the server stops or a waiting connection takes the place.
    bool nextRequest(int sock) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p[3] = {{sock, POLLIN, 0}, {stopping_.fd(), POLLIN, 0}, {crowded_.fd(), POLLIN, 0}};
            const int n = ::poll(p, 3, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || p[1].revents) return false;
            if (p[0].revents) return true;
            if (p[2].revents && crowded_.take()) return false;
        }
    }

    Signal stopping_{false}, crowded_{true};
};

/// The interface of the program over the library's server.
class LibraryServer final : public HttpServer {
  public:
    LibraryServer(const HttpSettings& settings, HttpHandler handler) : handler_(std::move(handler)) {
        const size_t maxConnections = std::max<size_t>(settings.maxConnections, 2);
        auto& srv = server_;
        srv.new_task_queue = [maxConnections, &srv] {
            return new BoundedPool(maxConnections, srv.crowded());
        };
        srv.set_payload_max_length(settings.maxBodyBytes);
        srv.set_keep_alive_max_count(static_cast<size_t>(settings.keepAliveMaxCount));
        srv.set_keep_alive_timeout(settings.keepAliveSeconds);
        srv.set_read_timeout(settings.readTimeoutSeconds);
        srv.set_write_timeout(settings.writeTimeoutSeconds);
        // Every request goes to the handler before the library's own routes (there are none).
        srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            answer(req, res);
            return httplib::Server::HandlerResponse::Handled;
        });
    }

    int bind(const std::string& host, int port) override {
        const int bound =
            port == 0 ? server_.bind_to_any_port(host) : (server_.bind_to_port(host, port) ? port : -1);
        return bound > 0 && server_.widenQueue() ? bound : -1;
    }
    void listen() override { server_.listen_after_bind(); }
    bool listening() const override { return server_.is_running(); }
    void stop() override {
        server_.closing();
        server_.stop();
    }

  private:
    void answer(const httplib::Request& req, httplib::Response& res) const {
        HttpRequest in;
        in.method = req.method;
        in.path = req.path;
        in.headerCount = req.headers.size();
        in.header = [&req](const char* name) { return req.get_header_value(name); };
        in.hasHeader = [&req](const char* name) { return req.has_header(name); };
        HttpResponse out;
        handler_(in, out);
        if (out.status != 0) res.status = out.status;
        for (const auto& [name, value] : out.headers) res.set_header(name.c_str(), value);
        if (out.next) {
            res.set_chunked_content_provider(
                out.type,
                [next = std::move(out.next)](size_t, httplib::DataSink& sink) {
                    return next(
                        [&sink](const std::string& piece) { return sink.write(piece.data(), piece.size()); });
                },
                [ended = std::move(out.ended)](bool) {
                    if (ended) ended();
                });
        } else if (!out.body.empty() || !out.type.empty()) {
            res.set_content(out.body, out.type.c_str());
        }
    }

    HttpHandler handler_;
    LiveHttp server_;
};

}  // namespace

}  // namespace kestrova::live

#ifdef _WIN32
#define KESTROVA_EXPORT __declspec(dllexport)
#else
#define KESTROVA_EXPORT __attribute__((visibility("default")))
#endif

// The module's one entry (kHttpModuleEntry).
extern "C" KESTROVA_EXPORT kestrova::live::HttpServer* kestrovaMakeHttpServer(
    const kestrova::live::HttpSettings& settings, kestrova::live::HttpHandler handler) {
    return new kestrova::live::LibraryServer(settings, std::move(handler));
}
