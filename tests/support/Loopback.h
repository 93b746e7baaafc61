#pragma once
// A client of a server on the machine itself, as a phone's browser meets it: a connection that may be
// kept between requests, and the replies read from it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kestrova::test {

/// A connection to 127.0.0.1:`port` that gives up a read after `seconds`; -1 when refused.
inline int connectLoopback(int port, int seconds = 5) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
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

struct Reply {
    int status = 0;  ///< 0 when no whole reply came
    std::string head, body;
};

/// One reply read from a connection that stays open: the head, then as many body bytes as it
/// announces.
inline Reply readReply(int fd) {
    Reply r;
    std::string all;
    char buf[8192];
    size_t end = std::string::npos;
    while (end == std::string::npos) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return r;
        all.append(buf, static_cast<size_t>(n));
        end = all.find("\r\n\r\n");
    }
    r.head = all.substr(0, end);
    r.body = all.substr(end + 4);
    const size_t at = r.head.find("Content-Length: ");
    const size_t length = at == std::string::npos ? 0 : std::stoul(r.head.substr(at + 16));
    while (r.body.size() < length) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return r;
        r.body.append(buf, static_cast<size_t>(n));
    }
    if (r.head.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(r.head.c_str() + 9);
    return r;
}

}  // namespace kestrova::test
