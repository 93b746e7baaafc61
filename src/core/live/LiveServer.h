#pragma once
// Live results on the local network: a small web server that gives the players' phones the live page
// and its data, and tells them when the event changes.
//
// It only reads. It opens the event files as a read-only store, never takes the data folder's lock
// and never writes a file: a save or a compression in progress is read as it will stand. A watcher
// looks at the event files a few times a second; when they changed it builds the view once (the
// standings, the draw, the finished boards) and keeps its JSON, compressed as well, for every request
// until the next change. The phones follow the changes through one event stream each.
//
//     live::LiveServer server(ctx, slot, {});
//     if (auto o = server.start(); !o.ok) fail(o.message);
//     show(server.url());   // ... server.followers() ...
//     server.stop();
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/Context.h"
#include "app/Outcome.h"

namespace kestrova::live {

struct HttpRequest;
struct HttpResponse;

struct LiveOptions {
    /// The address to listen on: the machine itself unless the director names the room's network.
    std::string bind = "127.0.0.1";
    /// The port; 0 takes a free one.
    int port = 0;
    /// Connections served at once; more wait until one ends (or a connection kept open between a
    /// phone's requests gives its place). A phone may hold two: its live stream and its requests.
    int maxConnections = 512;
    /// Live streams held at once (each holds a connection); one more is answered 503 and its page
    /// falls back to asking every two seconds.
    int maxFollowers = 224;
    /// The largest request body taken; a request carries none, so anything bigger is refused.
    size_t maxBodyBytes = 1024;
    /// How often the watcher looks at the event files.
    std::chrono::milliseconds pollInterval{250};
};

/// The address a phone types for the server: "http://" + host + ":" + port + "/". A server bound to
/// every address is named by `hostForAll` (the machine's address on the room's network).
std::string liveUrl(const std::string& bind, int port, const std::string& hostForAll = "");

class LiveServer {
  public:
    /// A server of event `slot` in the data files of `ctx` (its folders, file names and name
    /// settings are copied: the server never touches the caller's objects after this).
    LiveServer(const app::Context& ctx, int slot, LiveOptions options);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    /// Builds the first view and starts listening. Refused with the reason when the address cannot be
    /// listened on.
    app::Outcome start();
    /// Ends every stream and connection and stops; the server can be started again.
    void stop();
    bool running() const { return running_; }

    /// The port listened on (the one taken when 0 was asked).
    int port() const { return port_; }
    const LiveOptions& options() const { return options_; }
    /// The phones following now: the live streams open.
    int followers() const { return followers_; }
    /// The number of the view served; it moves on with every change of the event files.
    uint64_t version() const;
    /// Why the last view could not be built, or "" (the page shows it too).
    std::string problem() const;

    struct Impl;

  private:
    void watch();
    void rebuild();
    /// What a phone's request is answered.
    void answer(const HttpRequest& req, HttpResponse& res);
    /// The live stream of changes.
    void follow(const HttpRequest& req, HttpResponse& res);

    LiveOptions options_;
    std::unique_ptr<Impl> impl_;
    std::thread listener_, watcher_;
    std::atomic<bool> running_{false};
    std::atomic<int> port_{0};
    std::atomic<int> followers_{0};
};

}  // namespace kestrova::live
