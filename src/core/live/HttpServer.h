#pragma once
// The web server under the live results, behind an interface of our own. The web library, and the
// libraries it brings (encryption, compression), live in a module of the program that is loaded when a
// server first starts: a command or a screen that serves nothing does not load them.
//
// The module holds nothing but the server: what is answered is decided by the handler it is given.
// Everything here is declared in this header alone, so that the module needs no other part of the
// program.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::live {

struct HttpRequest {
    std::string method, path;
    size_t headerCount = 0;
    /// The value of header `name` ("" when the request has none).
    std::function<std::string(const char* name)> header;
    std::function<bool(const char* name)> hasHeader;
};

struct HttpResponse {
    /// 0: 200, or 206 when the request asked for a part of the body (the server cuts it).
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body and its type; no body when both are empty.
    std::string body, type;
    /// A body of type `type` sent piece by piece until `next` returns false: it is called again and
    /// again with a `write` that sends one piece and returns false once the phone has gone.
    std::function<bool(const std::function<bool(const std::string& piece)>& write)> next;
    /// Called once when a body sent by `next` has ended, however it ended.
    std::function<void()> ended;
};

using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

struct HttpSettings {
    /// Connections served at once; more wait until one ends (a connection only kept open between a
    /// phone's requests gives its place).
    size_t maxConnections = 512;
    /// The largest request body read.
    size_t maxBodyBytes = 1024;
    /// Requests on one connection, and how long a connection is kept open for the next one.
    int keepAliveMaxCount = 100, keepAliveSeconds = 10;
    int readTimeoutSeconds = 5, writeTimeoutSeconds = 5;
};

class HttpServer {
  public:
    virtual ~HttpServer() = default;
    /// Binds to `host`:`port` (0: a free port) with the longest queue of waiting connections the
    /// system allows; the port bound, or -1.
    virtual int bind(const std::string& host, int port) = 0;
    /// Serves until `stop` (on the calling thread).
    virtual void listen() = 0;
    virtual bool listening() const = 0;
    /// Ends every wait for a next request and every connection, and makes `listen` return.
    virtual void stop() = 0;
};

/// The function the module exports under the name `kHttpModuleEntry`.
using MakeHttpServerFunction = HttpServer* (*)(const HttpSettings& settings, HttpHandler handler);
inline constexpr const char* kHttpModuleEntry = "kestrovaMakeHttpServer";

/// A server answering every request by `handler`; nullptr, with the reason in `error`, when the
/// module cannot be loaded.
std::unique_ptr<HttpServer> makeHttpServer(const HttpSettings& settings, HttpHandler handler,
                                           std::string& error);

}  // namespace kestrova::live
