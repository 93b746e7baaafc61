// The live results server's connections: how many it serves at once and what a kept connection
// costs the others.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "live/LiveServer.h"
#include "support/Loopback.h"
#include "support/TestWorld.h"

using namespace kestrova;

namespace {

/// Asks for the page on a kept connection; the reply's status, 0 when none came.
int askPage(int fd) {
    const std::string req = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) return 0;
    return test::readReply(fd).status;
}

}  // namespace

// Every place is held by a phone that keeps its connection between two looks: a new phone is let in
// at once, in the place of one of them, not after the kept connections have timed out.
TEST(LiveServer, AKeptConnectionGivesItsPlaceToANewPhone) {
    test::TestWorld tw;
    live::LiveOptions options;
    options.maxConnections = 4;
    live::LiveServer server(tw.ctx(), 1, options);
    ASSERT_TRUE(server.start().ok);

    std::vector<int> kept;
    for (int i = 0; i < 4; ++i) {
        kept.push_back(test::connectLoopback(server.port(), 15));
        ASSERT_GE(kept.back(), 0);
        ASSERT_EQ(askPage(kept.back()), 200);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const int fresh = test::connectLoopback(server.port(), 15);
    ASSERT_GE(fresh, 0);
    EXPECT_EQ(askPage(fresh), 200);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.0);
    // One kept connection made way; the others still answer.
    int answered = 0;
    for (int fd : kept) answered += askPage(fd) == 200;
    EXPECT_EQ(answered, 3);

    const auto stopping = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count(), 1.0)
        << "the stop waited for the kept connections";
    for (int fd : kept) close(fd);
    close(fresh);
}
