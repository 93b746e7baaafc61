// Load test of the live results server on the largest event (500 teams, 15 rounds): 200 phones hold
// their live stream, a score is entered, and every phone fetches the standings at once. Bounded: a
// fixed number of score entries and a fixed idle window. Run by hand:
//     build-bench/bench/bench_live [phones] [entries] [idle seconds]
// It prints the time to build the view, the sizes of the page and its data, the latency of the
// standings data (p50, p99, max) and the server's processor time while nothing changes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BigEvent.h"
#include "events/EventList.h"
#include "live/LiveServer.h"
#include "live/LiveView.h"
#include "players/Names.h"
#include "reports/Reports.h"
#include "standings/Standings.h"

using namespace kestrova;
using Clock = std::chrono::steady_clock;

namespace {

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// One request on a new connection; the whole reply (head and body).
std::string fetch(int port, const std::string& path, bool gzip) {
    int fd = connectTo(port);
    if (fd < 0) return {};
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                      (gzip ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string all;
    char buf[16384];
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
    close(fd);
    return all;
}

size_t bodySize(const std::string& reply) {
    const size_t at = reply.find("\r\n\r\n");
    return at == std::string::npos ? 0 : reply.size() - at - 4;
}

/// The processor time of process `pid` so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream in(s.substr(s.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    const int phones = argc > 1 ? std::atoi(argv[1]) : 200;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 10;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;

    std::printf("Building the 500-team event...\n");
    bench::BigEvent big("kestrova-bench-live", false);
    auto& world = *big.world;
    events::saveEvent(world.store(), big.slot);

    {
        // The view alone, as the server builds it after each change.
        events::EventStore store(world.store().paths(), std::make_shared<events::FileIo>(),
                                 events::StoreAccess::ReadOnly);
        events::OpenEvent open(store);
        standings::Standings st;
        players::Names names(world.ctx());
        reports::ReportSources src{world.ctx(), store, st, names, big.slot};
        const auto t0 = Clock::now();
        const auto opened = events::RetrieveEvent(big.prompter, open, big.slot);
        const auto view = live::buildLiveView(src);
        const auto t1 = Clock::now();
        if (!opened.ok || !view.ok)
            std::printf("cannot show the event: %s%s\n", opened.message.c_str(), view.message.c_str());
        const auto docs = live::liveDocuments(view, 1);
        const auto t2 = Clock::now();
        size_t total = 0;
        for (const auto& [p, d] : docs) total += d.size();
        std::printf("view: %.0f ms to build, %.0f ms to write %zu documents (%zu KB in all)\n",
                    std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    std::chrono::duration<double, std::milli>(t2 - t1).count(), docs.size(), total / 1024);
    }

    int ports[2];
    if (pipe(ports) != 0) return 1;
    const pid_t server = fork();
    if (server == 0) {
        // The server in a process of its own, so that its processor time is its own.
        live::LiveServer s(world.ctx(), big.slot, {});
        if (!s.start().ok) _exit(1);
        const int port = s.port();
        if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        int sig = 0;
        sigwait(&set, &sig);
        s.stop();
        _exit(0);
    }
    int port = 0;
    if (read(ports[0], &port, sizeof port) != sizeof port) return 1;
    std::printf("server: process %d on 127.0.0.1:%d\n", static_cast<int>(server), port);

    const std::string page = fetch(port, "/", false), pageGz = fetch(port, "/", true);
    const std::string data = fetch(port, "/data/standings", false),
                      dataGz = fetch(port, "/data/standings", true);
    const std::string team = fetch(port, "/data/team/1", true),
                      board = fetch(port, "/data/board/15/43", true);
    std::printf(
        "sizes: page %zu B (gzip %zu B), standings %zu B (gzip %zu B), a team %zu B gzip, a board %zu B "
        "gzip\n",
        bodySize(page), bodySize(pageGz), bodySize(data), bodySize(dataGz), bodySize(team), bodySize(board));

    // Every phone holds its live stream; one thread reads them all.
    std::vector<int> streams;
    for (int i = 0; i < phones; ++i) {
        int fd = connectTo(port);
        if (fd < 0) break;
        const std::string req =
            "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
        send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        streams.push_back(fd);
    }
    std::atomic<bool> done{false};
    std::atomic<long> notices{0};
    std::thread reader([&] {
        std::vector<pollfd> fds;
        for (int fd : streams) fds.push_back({fd, POLLIN, 0});
        char buf[4096];
        while (!done) {
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (auto& p : fds)
                if (p.revents & POLLIN) {
                    const ssize_t n = recv(p.fd, buf, sizeof buf, 0);
                    for (ssize_t i = 0; i + 5 < n; ++i)
                        if (std::string_view(buf + i, 6) == "data: ") ++notices;
                }
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("phones following: %zu (stream notices so far %ld)\n", streams.size(), notices.load());

    // Nothing changes: the server should hardly work.
    double c0 = cpuSeconds(server);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    double c1 = cpuSeconds(server);
    std::printf("idle with %zu streams: %.3f s of processor in %d s = %.4f of one core\n", streams.size(),
                c1 - c0, idleSeconds, (c1 - c0) / idleSeconds);

    // Score entries: each changes a board of the last round and saves the event, as the score screen
    // does; every phone then fetches the standings (compressed) at once.
    std::vector<double> latencies, notify;
    auto& store = world.store();
    auto& ev = store.slot(big.slot).event;
    for (int e = 0; e < entries; ++e) {
        auto& comp = store.slot(ev.Components[1 + (e % 2)]);
        auto& cell = comp.contracts.at(43 + e % 3, 1 + e);
        cell.NSScore = static_cast<int16_t>(cell.NSScore == 420 ? 450 : 420);
        const long before = notices;
        const auto saved = Clock::now();
        events::saveEvent(store, big.slot);
        while (notices < before + static_cast<long>(streams.size()) &&
               Clock::now() - saved < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        notify.push_back(std::chrono::duration<double, std::milli>(Clock::now() - saved).count());
        std::vector<double> got(static_cast<size_t>(phones));
        std::vector<std::thread> clients;
        std::latch go(1);
        for (int i = 0; i < phones; ++i)
            clients.emplace_back([&, i] {
                go.wait();
                const auto t0 = Clock::now();
                const std::string r = fetch(port, "/data/standings", true);
                got[static_cast<size_t>(i)] =
                    r.rfind("HTTP/1.1 200", 0) == 0
                        ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count()
                        : 1e9;
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every client is waiting
        go.count_down();
        for (auto& t : clients) t.join();
        latencies.insert(latencies.end(), got.begin(), got.end());
    }
    c0 = cpuSeconds(server);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    c1 = cpuSeconds(server);
    std::printf("score entries: %d; all %zu phones told in p50 %.0f ms, max %.0f ms after the save\n",
                entries, streams.size(), percentile(notify, 0.5), percentile(notify, 1.0));
    std::printf(
        "standings data, %zu requests (%d at once after each entry): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
        latencies.size(), phones, percentile(latencies, 0.5), percentile(latencies, 0.99),
        percentile(latencies, 1.0));
    std::printf("idle again: %.4f of one core\n", (c1 - c0) / idleSeconds);

    done = true;
    reader.join();
    for (int fd : streams) close(fd);
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    std::filesystem::remove_all(big.folder);
    return 0;
}
