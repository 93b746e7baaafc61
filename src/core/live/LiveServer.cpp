#include "live/LiveServer.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "live/LivePage.h"
#include "live/LiveView.h"
#include "platform/Platform.h"
#include "players/MembersFile.h"
#include "players/Names.h"
#include "standings/Standings.h"

namespace kestrova::live {

namespace fs = std::filesystem;

std::string liveUrl(const std::string& bind, int port, const std::string& hostForAll) {
    std::string host = bind;
    if ((bind == "0.0.0.0" || bind == "::" || bind.empty()) && !hostForAll.empty()) host = hostForAll;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    return "http://" + host + ":" + std::to_string(port) + "/";
}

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

/// The text compressed as a gzip member.
std::string gzip(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

struct Doc {
    std::string body, gz, type;
};

struct Snapshot {
    uint64_t version = 0;
    std::string problem;
    Doc page;
    std::map<std::string, Doc> docs;
};

/// A document with its compressed copy (`compress` false: the library compresses text pages itself).
Doc makeDoc(std::string body, const char* type, bool compress = true) {
    Doc d;
    if (compress) d.gz = gzip(body);
    d.body = std::move(body);
    d.type = type;
    return d;
}

/// Sizes and times of the files a view is built from; any change means a new view.
std::vector<int64_t> stampOf(const std::vector<fs::path>& files) {
    std::vector<int64_t> v;
    for (const auto& f : files) {
        std::error_code ec;
        const auto size = fs::file_size(f, ec);
        v.push_back(ec ? -1 : static_cast<int64_t>(size));
        const auto time = fs::last_write_time(f, ec);
        v.push_back(ec ? -1 : static_cast<int64_t>(time.time_since_epoch().count()));
    }
    return v;
}

void copyValues(const app::Context& from, app::Context& to) {
    to.now = from.now;
    to.programFolder = from.programFolder;
    to.versionString = from.versionString;
    to.eventsFileName = from.eventsFileName;
    to.boardsFileName = from.boardsFileName;
    to.contractsFileName = from.contractsFileName;
    to.namesFileName = from.namesFileName;
    to.membersFileName = from.membersFileName;
    to.reportsFolder = from.reportsFolder;
    to.backupsFolder = from.backupsFolder;
    to.databasesFolder = from.databasesFolder;
    to.bridgeWebsFolder = from.bridgeWebsFolder;
    to.xmlFolder = from.xmlFolder;
    to.commonDataFolder = from.commonDataFolder;
    to.programFilesFolder = from.programFilesFolder;
    to.unitLogFile = from.unitLogFile;
    to.nboListFile = from.nboListFile;
    to.htmTable = from.htmTable;
    to.htmRow = from.htmRow;
    to.htmCol = from.htmCol;
    to.htmBgd = from.htmBgd;
    to.moveCardColor = from.moveCardColor;
    to.bridgeUnit = from.bridgeUnit;
    to.nbo = from.nbo;
    to.letters = from.letters;
}

}  // namespace

struct LiveServer::Impl {
    Impl(const app::Context& from, int eventSlot) : ctx(settings), slot(eventSlot) {
        copyValues(from, ctx);
        // The settings the names are shown by.
        for (const auto* setting : {&app::settings::kNamesInProperCase, &app::settings::kPidCheckOff})
            app::write(settings, *setting, app::read(from.settings, *setting));
        members = std::make_shared<players::MembersFile>(ctx.membersFileName,
                                                         std::make_shared<events::FileIo>(), false);
        members->setNbo(ctx.nbo);
        names = std::make_unique<players::Names>(ctx);
        names->setDatabase(members);
        standings = std::make_unique<standings::Standings>();
        paths = {ctx.eventsFileName, ctx.boardsFileName, ctx.contractsFileName, ctx.namesFileName};
        events::EventStore probe(paths, std::make_shared<events::FileIo>(), events::StoreAccess::ReadOnly);
        watched = {
            probe.journalPath(), probe.compressMarkerPath(), paths.events, paths.boards, paths.contracts,
            paths.names,         ctx.membersFileName};
    }

    std::shared_ptr<const Snapshot> current() {
        std::lock_guard<std::mutex> lock(m);
        return snapshot;
    }

    app::MemorySettingsStore settings;
    app::Context ctx;
    int slot;
    std::shared_ptr<players::MembersFile> members;
    std::unique_ptr<players::Names> names;
    std::unique_ptr<standings::Standings> standings;
    events::EventFilePaths paths;
    std::vector<fs::path> watched;
    std::vector<int64_t> stamp;

    std::unique_ptr<LiveHttp> server;
    std::mutex m;
    std::condition_variable changed;
    bool stopping = false;
    uint64_t version = 0;
    std::shared_ptr<const Snapshot> snapshot;
};

LiveServer::LiveServer(const app::Context& ctx, int slot, LiveOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(ctx, slot)) {}

LiveServer::~LiveServer() { stop(); }

uint64_t LiveServer::version() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->version;
}

std::string LiveServer::problem() const {
    std::lock_guard<std::mutex> lock(impl_->m);
    return impl_->snapshot ? impl_->snapshot->problem : std::string();
}

void LiveServer::rebuild() {
    auto& im = *impl_;
    LiveView view;
    std::string problem;
    std::vector<int64_t> before;
    // A save made while the view is built is read again, so that the view is of one state of the files.
    for (int tries = 0; tries < 5; ++tries) {
        before = stampOf(im.watched);
        view = LiveView{};
        problem.clear();
        try {
            events::EventStore store(im.paths, std::make_shared<events::FileIo>(),
                                     events::StoreAccess::ReadOnly);
            events::OpenEvent open(store);
            const auto o = app::runWithDefaults(
                [&](const app::Answers& a) { return events::retrieveEvent(open, im.slot, a); });
            if (!o.ok) {
                view.message =
                    o.message.empty() ? "Event " + std::to_string(im.slot) + " cannot be opened" : o.message;
            } else {
                im.standings->reset();
                reports::ReportSources src{im.ctx, store, *im.standings, *im.names, im.slot};
                view = buildLiveView(src);
            }
        } catch (const std::exception& e) {
            view = LiveView{};
            problem = e.what();
            view.message = "The results cannot be read just now: " + problem;
        }
        if (stampOf(im.watched) == before) break;
    }
    if (!view.ok && problem.empty()) problem = view.message;
    auto snap = std::make_shared<Snapshot>();
    {
        std::lock_guard<std::mutex> lock(im.m);
        snap->version = im.version + 1;
    }
    snap->problem = problem;
    snap->page = makeDoc(livePage(view.eventName.empty() ? "Live results" : view.eventName),
                         "text/html; charset=utf-8", false);
    for (auto& [path, body] : liveDocuments(view, snap->version))
        snap->docs.emplace(path, makeDoc(std::move(body), "application/json; charset=utf-8"));
    {
        std::lock_guard<std::mutex> lock(im.m);
        im.stamp = std::move(before);
        im.version = snap->version;
        im.snapshot = std::move(snap);
    }
    im.changed.notify_all();
}

void LiveServer::watch() {
    auto& im = *impl_;
    std::unique_lock<std::mutex> lock(im.m);
    while (!im.stopping) {
        im.changed.wait_for(lock, options_.pollInterval, [&] { return im.stopping; });
        if (im.stopping) break;
        const auto seen = im.stamp;
        lock.unlock();
        if (stampOf(im.watched) != seen) rebuild();
        lock.lock();
    }
}

namespace {

void serveDoc(const httplib::Request& req, httplib::Response& res, const Doc& doc, uint64_t version) {
    const std::string etag = "\"" + std::to_string(version) + "\"";
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", etag);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Vary", "Accept-Encoding");
    if (req.get_header_value("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    const bool gz =
        !doc.gz.empty() && req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
    if (gz) res.set_header("Content-Encoding", "gzip");
    res.set_content(gz ? doc.gz : doc.body, doc.type.c_str());
}

}  // namespace

app::Outcome LiveServer::start() {
    if (running_) return app::Outcome::done();
    auto& im = *impl_;
    platform::ignoreBrokenPipes();
    {
        std::lock_guard<std::mutex> lock(im.m);
        im.stopping = false;
    }
    rebuild();
    im.server = std::make_unique<LiveHttp>();
    auto& srv = *im.server;
    const size_t maxConnections = static_cast<size_t>(std::max(options_.maxConnections, 2));
    srv.new_task_queue = [maxConnections, &srv] { return new BoundedPool(maxConnections, srv.crowded()); };
    srv.set_payload_max_length(options_.maxBodyBytes);
    srv.set_keep_alive_max_count(100);
    srv.set_keep_alive_timeout(10);  // longer than a phone's five seconds between two looks
    srv.set_read_timeout(5);
    srv.set_write_timeout(5);
    const size_t maxBody = options_.maxBodyBytes;
    srv.set_pre_routing_handler([maxBody](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            res.status = 405;
            res.set_header("Allow", "GET, HEAD");
            res.set_content("Only GET and HEAD are answered here\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Nothing answered here takes a body: a request announcing a large one is refused unread.
        if (req.has_header("Transfer-Encoding") ||
            std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > maxBody) {
            res.status = 413;
            res.set_header("Connection", "close");
            res.set_content("Request too large\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.headers.size() > 64) {
            res.status = 431;
            res.set_content("Too many header lines\n", "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    srv.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status == 404)
            res.set_content("Not found\n", "text/plain; charset=utf-8");
    });
    srv.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
        auto snap = impl_->current();
        serveDoc(req, res, snap->page, snap->version);
        res.set_header("Content-Security-Policy",
                       "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                       "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    });
    auto data = [this](const httplib::Request& req, httplib::Response& res) {
        auto snap = impl_->current();
        auto it = snap->docs.find(req.path);
        if (it == snap->docs.end()) {
            res.status = 404;
            return;
        }
        serveDoc(req, res, it->second, snap->version);
    };
    srv.Get("/data/standings", data);
    srv.Get(R"(/data/team/[0-9]{1,4})", data);
    srv.Get(R"(/data/board/[0-9]{1,2}/[0-9]{1,2})", data);
    srv.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        if (req.method == "HEAD") {
            res.set_header("Content-Type", "text/event-stream");
            return;
        }
        if (followers_.fetch_add(1) >= options_.maxFollowers) {
            --followers_;
            res.status = 503;
            res.set_header("Retry-After", "10");
            res.set_content("Too many phones follow: the page asks every two seconds instead\n",
                            "text/plain; charset=utf-8");
            return;
        }
        auto sent = std::make_shared<uint64_t>(0);
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, sent](size_t, httplib::DataSink& sink) {
                auto& live = *impl_;
                std::string msg;
                {
                    std::unique_lock<std::mutex> lock(live.m);
                    live.changed.wait_for(lock, std::chrono::seconds(15),
                                          [&] { return live.stopping || live.version != *sent; });
                    if (live.stopping) return false;
                    if (live.version != *sent) {
                        msg = (*sent == 0 ? "retry: 2000\n" : "") + std::string("data: ") +
                              std::to_string(live.version) + "\n\n";
                        *sent = live.version;
                    } else {
                        msg = ": still here\n\n";  // finds a phone that has gone
                    }
                }
                return sink.write(msg.data(), msg.size());
            },
            [this](bool) { --followers_; });
    });

    const int port = options_.port == 0
                         ? srv.bind_to_any_port(options_.bind)
                         : (srv.bind_to_port(options_.bind, options_.port) ? options_.port : -1);
    if (port <= 0 || !srv.widenQueue()) {
        im.server.reset();
        return app::Outcome::refused(
            app::Reason::Failed, "Cannot listen on " + options_.bind +
                                     (options_.port ? ":" + std::to_string(options_.port) : std::string()) +
                                     ": the address is not one of this computer's or the port is taken");
    }
    port_ = port;
    running_ = true;
    listener_ = std::thread([&srv] { srv.listen_after_bind(); });
    // Listening before the caller may stop it: a stop before the loop runs would not end it.
    for (int i = 0; i < 2000 && !srv.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watcher_ = std::thread([this] { watch(); });
    return app::Outcome::done();
}

void LiveServer::stop() {
    if (!running_) return;
    auto& im = *impl_;
    {
        std::lock_guard<std::mutex> lock(im.m);
        im.stopping = true;
    }
    im.changed.notify_all();
    im.server->closing();
    im.server->stop();
    if (listener_.joinable()) listener_.join();
    if (watcher_.joinable()) watcher_.join();
    im.server.reset();
    running_ = false;
}

}  // namespace kestrova::live
