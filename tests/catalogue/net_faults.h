#pragma once
// Network fakes shared by the catalogue tests: sockets on 127.0.0.1 for a
// server that never answers or a port that refuses, the connect time-out for
// one test, and the time a fault took. Header only.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

#include "platform/db.h"

namespace netfaults {

// A TCP socket bound to a free port of 127.0.0.1, closed with the object.
// With a backlog it listens (the kernel completes handshakes that nobody need
// accept); without one it is only bound, and a connection to it is refused.
class LoopbackListener {
 public:
  static constexpr int kNotListening = -1;

  explicit LoopbackListener(int backlog) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (backlog != kNotListening) ::listen(fd_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int fd() const { return fd_; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A port that is bound but not listening, for as long as the object lives:
// connecting to it is refused at once.
class ClosedPort {
 public:
  int port() const { return socket_.port(); }

 private:
  LoopbackListener socket_{LoopbackListener::kNotListening};
};

// A new TCP connection to `port` of 127.0.0.1; -1 when it cannot be made.
inline int ConnectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The connect time-out for one test, given back at the end of its scope.
class ConnectTimeout {
 public:
  explicit ConnectTimeout(unsigned seconds) : saved_(DbConnectTimeout()) { SetDbConnectTimeout(seconds); }
  ~ConnectTimeout() { SetDbConnectTimeout(saved_); }
  ConnectTimeout(const ConnectTimeout&) = delete;
  ConnectTimeout& operator=(const ConnectTimeout&) = delete;

 private:
  unsigned saved_;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace netfaults
