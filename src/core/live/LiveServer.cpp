/*
 * Serves the live results over HTTP from prebuilt snapshots. rebuild reads the event through a
 * read-only store, turns it into a LiveView, and stores the page and every JSON document, each
 * with a gzip copy, under one version number. The watcher thread wakes each poll interval,
 * compares file sizes and write times with the stamp of the last build, and rebuilds when they
 * differ. answer checks the method, the body size and the header count, then gives out the page, a
 * data document from the current snapshot, or the event stream. The stream's writer waits on the
 * same condition variable and sends each new version; one mutex guards the snapshot, version,
 * stamp and stopping flag.
 */
#include "live/LiveServer.h"

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "events/EventList.h"
#include "events/EventStore.h"
#include "events/OpenEvent.h"
#include "live/HttpServer.h"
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

/// The text compressed as a gzip member.
std::string gzip(const std::string& text) {
    // windowBits 15 + 16 asks zlib for a gzip header and trailer rather than a zlib stream.
    z_stream z{};
    // On failure the empty result leaves the document with no compressed copy, and serveDoc then
    // always sends the plain body.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // Sized from deflateBound so that the single deflate call with Z_FINISH below has room for the
    // whole stream.
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // Anything short of Z_STREAM_END gives the empty string below, treated like having no
    // compressed copy.
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string();
}

// One served document: body is the plain text, gz its gzip copy or empty, and type the
// Content-Type sent with either.
struct Doc {
    std::string body, gz, type;
};

// Everything served for one view, built without the lock and then published whole as a pointer to
// const. A request holding one keeps a consistent page and data even after the next rebuild
// replaces it; docs is keyed by request path.
struct Snapshot {
    uint64_t version = 0;
    // Empty when the view was built.
    std::string problem;
    Doc page;
    std::map<std::string, Doc> docs;
};

/// A document with its compressed copy (`compress` false: the library compresses text pages itself).
Doc makeDoc(std::string body, const char* type, bool compress = true) {
    // With compress false gz stays empty, so serveDoc never sends a gzip copy of this document.
    Doc d;
    if (compress) d.gz = gzip(body);
    d.body = std::move(body);
    d.type = type;
    return d;
}

/// Sizes and times of the files a view is built from; any change means a new view.
std::vector<int64_t> stampOf(const std::vector<fs::path>& files) {
    // Two numbers per file, size then write time, so two stamps compare equal only when every
    // watched file is unchanged in both. A file that cannot be read gives -1, so its appearing or
    // vanishing changes the stamp as well.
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

// Copies the plain values field by field; settings are left out because Impl's context stands on
// its own settings store, and only the chosen settings are written there.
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
    // ctx is built over settings, which is declared before it so that it exists first; reordering
    // these members would hand ctx an unbuilt store.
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
        // A store made only to learn its journal and compression marker paths, so that a save or
        // compression in progress also changes the stamp.
        events::EventStore probe(paths, std::make_shared<events::FileIo>(), events::StoreAccess::ReadOnly);
        watched = {
            probe.journalPath(), probe.compressMarkerPath(), paths.events, paths.boards, paths.contracts,
            paths.names,         ctx.membersFileName};
    }

    // Copies the pointer under the lock. The caller reads the snapshot without the lock, and its
    // copy keeps that snapshot alive while rebuild swaps in the next.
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
    // The stamp the published snapshot was read under; watch compares the files against it.
    std::vector<int64_t> stamp;

    std::unique_ptr<HttpServer> server;
    std::mutex m;
    // Notified on each publish and on stop; the watcher and every stream writer wait on it.
    std::condition_variable changed;
    bool stopping = false;
    // Starts at 0, so a stream that has sent nothing always differs from it once the first
    // snapshot is published.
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
        // This stamp, taken before reading, is the one published, so a change landing during the
        // last try still differs from it and the watcher rebuilds again.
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
                // Cleared before each build because the same object serves every rebuild.
                im.standings->reset();
                reports::ReportSources src{im.ctx, store, *im.standings, *im.names, im.slot};
                view = buildLiveView(src);
            }
        } catch (const std::exception& e) {
            view = LiveView{};
            problem = e.what();
            view.message = "The results cannot be read just now: " + problem;
        }
        // Stops once no watched file changed during this try; after five tries the last view is
        // kept anyway.
        if (stampOf(im.watched) == before) break;
    }
    // A view that failed without throwing, such as an event that cannot be opened, reports its
    // message as the problem.
    if (!view.ok && problem.empty()) problem = view.message;
    auto snap = std::make_shared<Snapshot>();
    {
        std::lock_guard<std::mutex> lock(im.m);
        // Only one rebuild runs at a time (start's runs before the watcher thread exists), so
        // version + 1 is still free when published below.
        snap->version = im.version + 1;
    }
    snap->problem = problem;
    snap->page = makeDoc(livePage(view.eventName.empty() ? "Live results" : view.eventName),
                         "text/html; charset=utf-8", false);
    // The version is handed over so that the data can carry it; the page compares that number with
    // the stream's messages.
    for (auto& [path, body] : liveDocuments(view, snap->version))
        snap->docs.emplace(path, makeDoc(std::move(body), "application/json; charset=utf-8"));
    {
        std::lock_guard<std::mutex> lock(im.m);
        im.stamp = std::move(before);
        im.version = snap->version;
        im.snapshot = std::move(snap);
    }
    // Wakes the stream writers, which then send the new version.
    im.changed.notify_all();
}

// Holds the lock only while waiting and copying the stamp, and releases it around stampOf and
// rebuild.
void LiveServer::watch() {
    auto& im = *impl_;
    std::unique_lock<std::mutex> lock(im.m);
    while (!im.stopping) {
        // The predicate makes the wait return only on stop or at the timeout, not on a rebuild's
        // notify.
        im.changed.wait_for(lock, options_.pollInterval, [&] { return im.stopping; });
        if (im.stopping) break;
        const auto seen = im.stamp;
        lock.unlock();
        if (stampOf(im.watched) != seen) rebuild();
        lock.lock();
    }
}

namespace {

// The ETag is the snapshot version, so every document changes tag at each rebuild; version 7 gives
// "7" in quotes, and a phone sending that tag back gets 304 with no body until the next change.
void serveDoc(const HttpRequest& req, HttpResponse& res, const Doc& doc, uint64_t version) {
    const std::string etag = "\"" + std::to_string(version) + "\"";
    res.headers = {{"Cache-Control", "no-cache"},
                   {"ETag", etag},
                   {"X-Content-Type-Options", "nosniff"},
                   {"Vary", "Accept-Encoding"}};
    if (req.header("If-None-Match") == etag) {
        res.status = 304;
        return;
    }
    // A plain substring test on Accept-Encoding; documents without a gzip copy always go out
    // plain.
    const bool gz = !doc.gz.empty() && req.header("Accept-Encoding").find("gzip") != std::string::npos;
    if (gz) res.headers.emplace_back("Content-Encoding", "gzip");
    res.body = gz ? doc.gz : doc.body;
    res.type = doc.type;
}

/// Whether `text` is 1 to `most` digits.
bool digits(std::string_view text, size_t most) {
    // digits("12", 4) is true; "", "12345" (with most 4) and "1a" are false.
    return !text.empty() && text.size() <= most &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// The paths of the data: "/data/standings", "/data/team/T" and "/data/board/R/B".
bool dataPath(std::string_view path) {
    // Only shapes a snapshot could hold pass: "/data/board/3/17" does, while "/data/board/3",
    // "/data/board/3/17/5" and "/data/team/" do not. The offsets 11 and 12 are the lengths of the
    // two prefixes.
    if (path == "/data/standings") return true;
    if (path.starts_with("/data/team/")) return digits(path.substr(11), 4);
    if (!path.starts_with("/data/board/")) return false;
    path.remove_prefix(12);
    const auto slash = path.find('/');
    return slash != std::string_view::npos && digits(path.substr(0, slash), 2) &&
           digits(path.substr(slash + 1), 2);
}

void plain(HttpResponse& res, int status, std::string text) {
    res.status = status;
    res.body = std::move(text);
    res.type = "text/plain; charset=utf-8";
}

}  // namespace

// Checks run in this order: method, announced body, header count, then path.
void LiveServer::answer(const HttpRequest& req, HttpResponse& res) {
    if (req.method != "GET" && req.method != "HEAD") {
        res.headers.emplace_back("Allow", "GET, HEAD");
        plain(res, 405, "Only GET and HEAD are answered here\n");
        return;
    }
    // Nothing answered here takes a body: a request announcing a large one is refused unread.
    if (req.hasHeader("Transfer-Encoding") ||
        std::strtoull(req.header("Content-Length").c_str(), nullptr, 10) > options_.maxBodyBytes) {
        // The body announced is never read, so the connection is closed instead of reused.
        res.headers.emplace_back("Connection", "close");
        plain(res, 413, "Request too large\n");
        return;
    }
    if (req.headerCount > 64) {
        plain(res, 431, "Too many header lines\n");
        return;
    }
    // The CSP allows only inline script and style and fetches to this server, which is all the
    // self-contained page needs.
    if (req.path == "/") {
        // Never empty while running, since start publishes a snapshot before it listens.
        auto snap = impl_->current();
        serveDoc(req, res, snap->page, snap->version);
        res.headers.emplace_back(
            "Content-Security-Policy",
            "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
            "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        return;
    }
    if (req.path == "/events") {
        follow(req, res);
        return;
    }
    // A well-formed path the snapshot lacks, such as an unknown team, falls through to 404; the
    // page then shows "Not available." or drops its team data.
    if (dataPath(req.path)) {
        auto snap = impl_->current();
        if (auto it = snap->docs.find(req.path); it != snap->docs.end()) {
            serveDoc(req, res, it->second, snap->version);
            return;
        }
    }
    plain(res, 404, "Not found\n");
}

void LiveServer::follow(const HttpRequest& req, HttpResponse& res) {
    res.headers.emplace_back("Cache-Control", "no-store");
    if (req.method == "HEAD") {
        res.headers.emplace_back("Content-Type", "text/event-stream");
        return;
    }
    // fetch_add gives the count before this stream: with maxFollowers 224, the 225th sees 224 and
    // is taken back and answered 503. The page then turns to asking every two seconds once its
    // stream is closed.
    if (followers_.fetch_add(1) >= options_.maxFollowers) {
        --followers_;
        res.headers.emplace_back("Retry-After", "10");
        plain(res, 503, "Too many phones follow: the page asks every two seconds instead\n");
        return;
    }
    // The version last sent on this stream, shared by every copy of the callback; 0 means nothing
    // was sent yet.
    auto sent = std::make_shared<uint64_t>(0);
    res.type = "text/event-stream";
    // Each call waits up to 15 seconds for a version other than the one last sent and writes one
    // message; on stop it returns false.
    res.next = [this, sent](const std::function<bool(const std::string&)>& write) {
        auto& live = *impl_;
        std::string msg;
        {
            std::unique_lock<std::mutex> lock(live.m);
            live.changed.wait_for(lock, std::chrono::seconds(15),
                                  [&] { return live.stopping || live.version != *sent; });
            if (live.stopping) return false;
            if (live.version != *sent) {
                // The first message also sets the browser's reconnect delay: a first call at
                // version 3 sends "retry: 2000", then "data: 3" and a blank line.
                msg = (*sent == 0 ? "retry: 2000\n" : "") + std::string("data: ") +
                      std::to_string(live.version) + "\n\n";
                *sent = live.version;
            } else {
                // A line starting with a colon is an event-stream comment that the browser
                // ignores.
                msg = ": still here\n\n";  // finds a phone that has gone
            }
        }
        return write(msg);
    };
    // Set only once the stream was counted, so each counted stream is taken off once.
    res.ended = [this] { --followers_; };
}

app::Outcome LiveServer::start() {
    // A second start while running changes nothing.
    if (running_) return app::Outcome::done();
    auto& im = *impl_;
    platform::ignoreBrokenPipes();
    {
        std::lock_guard<std::mutex> lock(im.m);
        // Cleared so that a server stopped earlier can start again.
        im.stopping = false;
    }
    // Built before the server exists, so every request finds a snapshot.
    rebuild();
    HttpSettings settings;
    // Never fewer than two connections, whatever the options say.
    settings.maxConnections = static_cast<size_t>(std::max(options_.maxConnections, 2));
    settings.maxBodyBytes = options_.maxBodyBytes;
    settings.keepAliveMaxCount = 100;
    settings.keepAliveSeconds = 10;  // longer than a phone's five seconds between two looks
    settings.readTimeoutSeconds = 5;
    settings.writeTimeoutSeconds = 5;
    std::string error;
    im.server = makeHttpServer(
        settings, [this](const HttpRequest& req, HttpResponse& res) { answer(req, res); }, error);
    if (!im.server)
        return app::Outcome::refused(app::Reason::Failed, "The web server cannot be loaded: " + error);
    auto& srv = *im.server;
    // The port actually bound, which is a free one when 0 was asked; 0 or less means failure.
    const int port = srv.bind(options_.bind, options_.port);
    if (port <= 0) {
        // Dropped so that a later start begins with a new server.
        im.server.reset();
        return app::Outcome::refused(
            app::Reason::Failed, "Cannot listen on " + options_.bind +
                                     (options_.port ? ":" + std::to_string(options_.port) : std::string()) +
                                     ": the address is not one of this computer's or the port is taken");
    }
    port_ = port;
    running_ = true;
    // Captures the server by reference; im.server keeps it until stop has joined this thread.
    listener_ = std::thread([&srv] { srv.listen(); });
    // Listening before the caller may stop it: a stop before the loop runs would not end it.
    for (int i = 0; i < 2000 && !srv.listening(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watcher_ = std::thread([this] { watch(); });
    return app::Outcome::done();
}

// Sets stopping and notifies first so that the watcher and every stream writer return, then stops
// the server so that listen ends; the threads are joined before the server is freed.
void LiveServer::stop() {
    if (!running_) return;
    auto& im = *impl_;
    {
        std::lock_guard<std::mutex> lock(im.m);
        im.stopping = true;
    }
    im.changed.notify_all();
    im.server->stop();
    if (listener_.joinable()) listener_.join();
    if (watcher_.joinable()) watcher_.join();
    im.server.reset();
    running_ = false;
}

}  // namespace kestrova::live
