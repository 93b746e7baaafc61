// Load test of the live results server on the largest event (500 teams, 15 rounds) with a room of
// phones, run by hand:
//     build-bench/bench/bench_live [phones] [entries] [idle seconds] [seconds between looks]
// The phones behave as the live page in a browser does: each keeps its connection between requests
// (and makes a new one when the server has closed it), asks again with the version it holds (answered
// 304 when nothing changed) and, after the standings, fetches its own team's data on the same
// connection. Two rounds of the test:
//  - following: every phone holds the live stream and fetches when told of a change;
//  - looking: every phone looks every few seconds (five by default), the phones spread over the
//    interval.
// Each round measures the server's processor time while nothing changes, then makes a fixed number of
// score entries (a board of the last round changed and the event saved, as the score screen does)
// three seconds apart. It prints the sizes of the page and its data, the latency of the standings data
// (p50, p99, max, from the request, connection included, to the last byte), how long after a save the
// phones were told, and the processor time between score entries.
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
#include <mutex>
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

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

/// One request on a new connection; the whole reply (head and body).
std::string fetchOnce(int port, const std::string& path, bool gzip) {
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

/// What the phones measured.
struct Figures {
    std::vector<double> standings;  // ms from the request to the last byte of the standings data
    long full = 0, unchanged = 0, failed = 0, connections = 0;
    std::vector<double> told;  // ms from the save to each phone's notice (following)
};

/// A room of phones, all served by one thread that waits for whichever answers.
class Room {
  public:
    Room(int port, int phones, int teams, bool follow, double lookSeconds)
        : port_(port), follow_(follow), lookMs_(lookSeconds * 1000) {
        phones_.resize(static_cast<size_t>(phones));
        const auto now = Clock::now();
        for (size_t i = 0; i < phones_.size(); ++i) {
            phones_[i].team = 1 + static_cast<int>(i * 7 % static_cast<size_t>(teams));
            phones_[i].nextLook = now + std::chrono::microseconds(static_cast<long>(
                                            lookMs_ * 1000 * static_cast<double>(i) / phones_.size()));
        }
    }

    ~Room() {
        for (auto& p : phones_) {
            if (p.stream >= 0) close(p.stream);
            if (p.data >= 0) close(p.data);
        }
    }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    /// Opens every phone's stream at once (following) and serves the room until `stop`.
    void run(const std::atomic<bool>& stop) {
        if (follow_)
            for (auto& p : phones_) {
                p.stream = connectTo(port_);
                if (p.stream < 0) continue;
                const std::string req =
                    "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
                send(p.stream, req.data(), req.size(), MSG_NOSIGNAL);
                ++following_;
            }
        std::vector<pollfd> fds;
        std::vector<std::pair<size_t, bool>> whose;  // phone, stream (else data connection)
        char buf[65536];
        while (!stop) {
            const auto now = Clock::now();
            if (!follow_)
                for (auto& p : phones_)
                    if (!p.busy && now >= p.nextLook) {
                        p.nextLook += std::chrono::microseconds(static_cast<long>(lookMs_ * 1000));
                        ask(p, "/data/standings");
                    }
            fds.clear();
            whose.clear();
            for (size_t i = 0; i < phones_.size(); ++i) {
                if (phones_[i].stream >= 0) {
                    fds.push_back({phones_[i].stream, POLLIN, 0});
                    whose.emplace_back(i, true);
                }
                if (phones_[i].data >= 0) {
                    fds.push_back({phones_[i].data, POLLIN, 0});
                    whose.emplace_back(i, false);
                }
            }
            if (poll(fds.data(), fds.size(), 5) <= 0) continue;
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Phone& p = phones_[whose[k].first];
                const ssize_t n = recv(fds[k].fd, buf, sizeof buf, 0);
                if (whose[k].second) {
                    if (n <= 0) {
                        close(p.stream);
                        p.stream = -1;
                        continue;
                    }
                    p.streamText.append(buf, static_cast<size_t>(n));
                    heard(p);
                } else if (n <= 0) {
                    closeData(p);
                } else {
                    p.reply.append(buf, static_cast<size_t>(n));
                    answered(p);
                }
            }
        }
    }

    /// The moment of a save: each phone records how long after it it is told of a new version.
    void saved() {
        std::lock_guard<std::mutex> lock(m_);
        savedAt_ = Clock::now();
        ++saves_;
    }
    int following() const { return following_; }
    Figures take() {
        std::lock_guard<std::mutex> lock(m_);
        Figures f = std::move(figures_);
        figures_ = {};
        return f;
    }

  private:
    struct Phone {
        int stream = -1, data = -1, team = 1;
        std::string streamText, reply, etag, path;
        uint64_t version = 0, heard = 0, toldOf = 0;
        bool busy = false, standings = false, retried = false, again = false;
        Clock::time_point sent, nextLook;
    };

    /// A request on the phone's kept connection, or on a new one when there is none.
    void ask(Phone& p, const std::string& path) {
        p.busy = true;
        p.path = path;
        p.reply.clear();
        p.standings = path == "/data/standings";
        p.sent = Clock::now();
        if (p.data < 0) {
            p.data = connectTo(port_);
            std::lock_guard<std::mutex> lock(m_);
            ++figures_.connections;
        }
        const std::string req = "GET " + path +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate\r\n"
                                "Cache-Control: no-cache\r\n" +
                                (p.standings && !p.etag.empty() ? "If-None-Match: " + p.etag + "\r\n" : "") +
                                "\r\n";
        if (p.data < 0 ||
            send(p.data, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size()))
            closeData(p);
    }

    /// The server closed the phone's connection: a request in flight is made again on a new one, once,
    /// as a browser does.
    void closeData(Phone& p) {
        if (p.data >= 0) close(p.data);
        p.data = -1;
        if (!p.busy) return;
        if (!p.retried) {
            p.retried = true;
            const auto sent = p.sent;
            ask(p, p.path);
            p.sent = sent;
            return;
        }
        p.busy = p.retried = false;
        std::lock_guard<std::mutex> lock(m_);
        ++figures_.failed;
    }

    void heard(Phone& p) {
        for (size_t at; (at = p.streamText.find("data: ")) != std::string::npos;) {
            const size_t end = p.streamText.find('\n', at);
            if (end == std::string::npos) return;
            const uint64_t v = std::strtoull(p.streamText.c_str() + at + 6, nullptr, 10);
            p.streamText.erase(0, end + 1);
            if (v == p.heard) continue;
            p.heard = v;
            {
                std::lock_guard<std::mutex> lock(m_);
                if (saves_ > 0 && p.toldOf != saves_) {
                    figures_.told.push_back(msSince(savedAt_));
                    p.toldOf = saves_;
                }
            }
            if (v == p.version) continue;
            if (p.busy)
                p.again = true;  // the page asks again once its request is answered
            else
                ask(p, "/data/standings");
        }
    }

    void answered(Phone& p) {
        const size_t end = p.reply.find("\r\n\r\n");
        if (end == std::string::npos) return;
        const std::string head = p.reply.substr(0, end);
        const size_t at = head.find("Content-Length: ");
        const size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        if (p.reply.size() < end + 4 + length) return;
        const double ms = msSince(p.sent);
        const int status = std::atoi(head.c_str() + 9);
        p.reply.erase(0, end + 4 + length);
        p.busy = p.retried = false;
        {
            std::lock_guard<std::mutex> lock(m_);
            if (p.standings) {
                figures_.standings.push_back(ms);
                if (status == 200) ++figures_.full;
                if (status == 304) ++figures_.unchanged;
            }
            if (status != 200 && status != 304) ++figures_.failed;
        }
        if (head.find("Connection: close") != std::string::npos) {
            close(p.data);
            p.data = -1;
        }
        if (p.standings && status == 200) {
            const size_t e = head.find("ETag: ");
            if (e != std::string::npos) {
                p.etag = head.substr(e + 6, head.find('\r', e) - e - 6);
                p.version = std::strtoull(p.etag.c_str() + 1, nullptr, 10);
            }
            ask(p, "/data/team/" + std::to_string(p.team));  // the page then asks for its team
        } else if (p.again) {
            p.again = false;
            ask(p, "/data/standings");
        }
    }

    const int port_;
    const bool follow_;
    const double lookMs_;
    std::vector<Phone> phones_;
    std::atomic<int> following_{0};
    std::mutex m_;
    Figures figures_;
    Clock::time_point savedAt_;
    uint64_t saves_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int phones = argc > 1 ? std::atoi(argv[1]) : 200;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 10;
    const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
    const double lookSeconds = argc > 4 ? std::atof(argv[4]) : 5;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it comes, also into a file

    std::printf("Building the 500-team event...\n");
    bench::BigEvent big("kestrova-bench-live", false);
    auto& world = *big.world;
    events::saveEvent(world.store(), big.slot);

    int teams = 0;
    {
        // The view alone, as the server builds it after each change.
        events::EventStore store(world.store().paths(), std::make_shared<events::FileIo>(),
                                 events::StoreAccess::ReadOnly);
        events::OpenEvent open(store);
        standings::Standings st;
        players::Names names(world.ctx());
        reports::ReportSources src{world.ctx(), store, st, names, big.slot};
        const auto t0 = Clock::now();
        const auto opened = app::runWithDefaults(
            [&](const app::Answers& a) { return events::retrieveEvent(open, big.slot, a); });
        const auto view = live::buildLiveView(src);
        const auto t1 = Clock::now();
        if (!opened.ok || !view.ok) {
            std::printf("cannot show the event: %s%s\n", opened.message.c_str(), view.message.c_str());
            std::filesystem::remove_all(big.folder);
            return 1;
        }
        teams = static_cast<int>(view.teamNames.size());
        const auto docs = live::liveDocuments(view, 1);
        const auto t2 = Clock::now();
        size_t total = 0;
        for (const auto& [p, d] : docs) total += d.size();
        std::printf("view of %d teams: %.0f ms to build, %.0f ms to write %zu documents (%zu KB in all)\n",
                    teams, std::chrono::duration<double, std::milli>(t1 - t0).count(),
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

    const std::string page = fetchOnce(port, "/", false), pageGz = fetchOnce(port, "/", true);
    const std::string data = fetchOnce(port, "/data/standings", false),
                      dataGz = fetchOnce(port, "/data/standings", true);
    const std::string team = fetchOnce(port, "/data/team/1", true),
                      board = fetchOnce(port, "/data/board/15/43", true);
    std::printf(
        "sizes: page %zu B (gzip %zu B), standings %zu B (gzip %zu B), a team %zu B gzip, a board %zu B "
        "gzip\n",
        bodySize(page), bodySize(pageGz), bodySize(data), bodySize(dataGz), bodySize(team), bodySize(board));

    int entry = 0;
    auto& store = world.store();
    auto& ev = store.slot(big.slot).event;
    for (const bool follow : {true, false}) {
        std::printf("\n%d phones %s\n", phones,
                    follow ? "holding the live stream"
                           : ("looking every " + std::to_string(lookSeconds) + " s").c_str());
        Room room(port, phones, teams, follow, lookSeconds);
        std::atomic<bool> stop{false};
        std::thread client([&] { room.run(stop); });
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (follow) std::printf("phones following: %d\n", room.following());
        room.take();

        // Nothing changes: the server should hardly work.
        double c0 = cpuSeconds(server);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        double c1 = cpuSeconds(server);
        const Figures idle = room.take();
        std::printf("between score entries: %.3f s of processor in %d s = %.4f of one core (%zu looks)\n",
                    c1 - c0, idleSeconds, (c1 - c0) / idleSeconds, idle.standings.size());

        // Score entries, each changing a board of the last round and saving the event.
        c0 = cpuSeconds(server);
        for (int e = 0; e < entries; ++e, ++entry) {
            auto& comp = store.slot(ev.Components[1 + (entry % 2)]);
            auto& cell = comp.contracts.at(43 + entry % 3, 1 + entry % 50);
            cell.NSScore = static_cast<int16_t>(cell.NSScore == 420 ? 450 : 420);
            room.saved();
            events::saveEvent(store, big.slot);
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        c1 = cpuSeconds(server);
        const Figures busy = room.take();
        stop = true;
        client.join();
        std::printf("%d score entries in %d s: %.3f s of processor (view rebuilt and served)\n", entries,
                    entries * 3, c1 - c0);
        std::printf(
            "standings data, %zu requests (%ld full, %ld unchanged, %ld failed, %ld new connections):\n"
            "  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
            busy.standings.size(), busy.full, busy.unchanged, busy.failed, busy.connections,
            percentile(busy.standings, 0.5), percentile(busy.standings, 0.99),
            percentile(busy.standings, 1.0));
        if (follow)
            std::printf("phones told after a save: %zu notices, p50 %.0f ms, max %.0f ms\n", busy.told.size(),
                        percentile(busy.told, 0.5), percentile(busy.told, 1.0));
    }

    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);
    std::filesystem::remove_all(big.folder);
    return 0;
}
