// The picture fetch against real servers on 127.0.0.1: the tests' shop site
// (files written into its root by the tests, its 404 page and its fault
// modes) and, where the request itself or a scripted answer matters, a small
// server on a thread of the test that records what it was sent.
#include "platform/http.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/net_faults.h"
#include "support/http_env.h"
#include "support/test_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using netfaults::ClosedPort;
using netfaults::LoopbackListener;
using netfaults::SecondsSince;
using testsupport::Hex;

const double kBound = std::chrono::duration<double>(net::kFetchBound).count();
// What a loaded machine may add to the bound before a fetch must have ended.
constexpr double kMargin = 1.5;
// A fetch that should end at once ends well inside the bound.
const double kAtOnce = kBound / 2;

// ---- the shop site -----------------------------------------------------------

class HttpReadFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site().ok) << site().error;
  }
  static const testsupport::HttpEnv& site() { return testsupport::TestHttpEnv(); }

  // The URL the desk builds for a picture file name.
  static Text PictureUrl(const Text& name, const Text& mode = "") {
    return "http://" + site().webHost() + mode + "/tp/" + name;
  }
  // Writes a file of the served root's picture folder under its byte name.
  static void WritePicture(const Text& name, const std::string& bytes) {
    std::ofstream out(site().root + "/tp/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << name;
  }
};

// Bytes of every value in no particular order, so that no byte is special.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

TEST_F(HttpReadFileTest, BodyArrivesByteForByte) {
  const std::string body = Noise(200 * 1024, 7);
  WritePicture("http_test_body.bin", body);
  const units::Bytes got = net::HttpReadFile(PictureUrl("http_test_body.bin"));
  ASSERT_EQ(got.size(), body.size());
  EXPECT_TRUE(got == body);
}

// The status is not looked at: the server's not-found page is the result.
TEST_F(HttpReadFileTest, ErrorPageIsTheResultAsItCame) {
  EXPECT_EQ(net::HttpReadFile(PictureUrl("http_test_missing.jpg")),
            "<!DOCTYPE html><html><head><title>404 Not Found</title></head>"
            "<body><h1>Not Found</h1><p>/tp/http_test_missing.jpg</p></body></html>");
}

// Names as the catalogue stores them, found by the server under the same bytes.
TEST_F(HttpReadFileTest, FileNamesWithGbkBytesBlanksAndDelimitersAreFound) {
  const Text names[] = {
      "http_test_"_gbk + "显卡 图片.jpg"_gbk,
      "http_test_a b  c.jpg",
      "http_test_#1?.jpg",
  };
  std::uint32_t seed = 1;
  for (const Text& name : names) {
    const std::string body = Noise(3000, seed++);
    WritePicture(name, body);
    EXPECT_TRUE(net::HttpReadFile(PictureUrl(name)) == body) << Hex(name);
  }
}

// Nothing is cached: the second fetch sees the file as it is now.
TEST_F(HttpReadFileTest, ChangedFileIsFetchedAnew) {
  WritePicture("http_test_changing.jpg", "first version");
  EXPECT_EQ(net::HttpReadFile(PictureUrl("http_test_changing.jpg")), "first version");
  WritePicture("http_test_changing.jpg", "second, longer version");
  EXPECT_EQ(net::HttpReadFile(PictureUrl("http_test_changing.jpg")), "second, longer version");
}

// The server sends the headers and half the body, then holds the connection.
TEST_F(HttpReadFileTest, StalledBodyEndsAtTheBoundWithTheHalfThatCame) {
  const std::string body = Noise(200 * 1024, 11);
  WritePicture("http_test_stall.bin", body);
  const auto start = Clock::now();
  const units::Bytes got = net::HttpReadFile(PictureUrl("http_test_stall.bin", "/stall"));
  const double took = SecondsSince(start);
  EXPECT_TRUE(got == body.substr(0, body.size() / 2)) << got.size() << " bytes";
  EXPECT_GE(took, kBound - 0.1);
  EXPECT_LT(took, kBound + kMargin);
}

// A listener whose connections nobody accepts, and the site's mode that
// reads the request and never answers.
TEST_F(HttpReadFileTest, ServerThatNeverAnswersEndsAtTheBoundWithNothing) {
  LoopbackListener unaccepted(8);
  const Text urls[] = {
      "http://127.0.0.1:" + std::to_string(unaccepted.port()) + "/tp/a.jpg",
      PictureUrl("a.jpg", "/silent"),
  };
  for (const Text& url : urls) {
    const auto start = Clock::now();
    EXPECT_EQ(net::HttpReadFile(url), "") << url;
    const double took = SecondsSince(start);
    EXPECT_GE(took, kBound - 0.1) << url;
    EXPECT_LT(took, kBound + kMargin) << url;
  }
}

// Ends by the bound whether the resolver fails at once or gets no answer.
TEST_F(HttpReadFileTest, NameThatDoesNotResolveEndsByTheBound) {
  const auto start = Clock::now();
  EXPECT_EQ(net::HttpReadFile("http://no-such-host.invalid/tp/a.jpg"), "");
  EXPECT_LT(SecondsSince(start), kBound + kMargin);
}

TEST_F(HttpReadFileTest, RefusedPortGivesNothingAtOnce) {
  ClosedPort closed;
  const auto start = Clock::now();
  EXPECT_EQ(net::HttpReadFile("http://127.0.0.1:" + std::to_string(closed.port()) + "/tp/a.jpg"), "");
  EXPECT_LT(SecondsSince(start), kAtOnce);
}

// Several threads at once, each its own file: no fetch sees another's bytes.
TEST_F(HttpReadFileTest, ConcurrentFetchesEachGetTheirOwnBody) {
  constexpr int kThreads = 8, kRounds = 5;
  std::vector<std::string> bodies;
  for (int t = 0; t < kThreads; ++t) {
    bodies.push_back(Noise(50000 + 1000 * t, 100 + t));
    WritePicture("http_test_thread" + std::to_string(t) + ".bin", bodies.back());
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const Text url = PictureUrl("http_test_thread" + std::to_string(t) + ".bin");
      for (int r = 0; r < kRounds; ++r)
        if (net::HttpReadFile(url) != bodies[t]) ++wrong;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// ---- a server of the test that records requests and answers as scripted ----

// Sends all of `bytes`; false once the peer has gone.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Waits until the peer closes the connection (at most `limit`).
void HoldUntilClosed(int fd, std::chrono::milliseconds limit = 30s) {
  const auto deadline = Clock::now() + limit;
  char sink[4096];
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) return;
  }
}

// Listens on a free port of 127.0.0.1; for each connection it reads the
// request head, records it and runs `answer` on the socket, then closes.
class RecordingServer {
 public:
  using Answer = std::function<void(int fd)>;

  explicit RecordingServer(Answer answer) : answer_(std::move(answer)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~RecordingServer() {
    stop_ = true;
    thread_.join();
  }
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  int port() const { return listener_.port(); }
  Text url(const Text& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }
  int connections() const { return connections_; }
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{listener_.fd(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int fd = ::accept(listener_.fd(), nullptr, nullptr);
      if (fd < 0) continue;
      ++connections_;
      std::string head;
      if (ReadHead(fd, head)) {
        {
          std::lock_guard lock(mutex_);
          requests_.push_back(head);
        }
        answer_(fd);
      }
      ::close(fd);
    }
  }
  bool ReadHead(int fd, std::string& head) {
    const auto deadline = Clock::now() + 10s;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (stop_ || Clock::now() > deadline) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return false;
      head.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }

  LoopbackListener listener_{16};
  Answer answer_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// An answer in pieces, each sent after its pause; then the connection closes.
struct Piece {
  std::chrono::milliseconds pause;
  std::string bytes;
};
RecordingServer::Answer Scripted(std::vector<Piece> pieces) {
  return [pieces = std::move(pieces)](int fd) {
    for (const Piece& piece : pieces) {
      std::this_thread::sleep_for(piece.pause);
      if (!SendAll(fd, piece.bytes)) return;
    }
  };
}

std::string Answer200(std::string_view body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + std::string(body);
}

std::string RequestLine(const std::string& head) { return head.substr(0, head.find("\r\n")); }

// The value of header `name` (case-insensitive name), or "<none>".
std::string Header(const std::string& head, std::string_view name) {
  std::size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, end - at - 2);
    const std::size_t colon = line.find(':');
    if (colon == name.size() &&
        std::equal(name.begin(), name.end(), line.begin(), [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); }))
      return line.substr(line.find_first_not_of(' ', colon + 1));
    at = end;
  }
  return "<none>";
}

struct PathCase {
  const char* what;
  Text name;      // the picture file name, as the catalogue holds it
  Text expected;  // the request path sent for it
};

TEST(HttpRequest, PathIsPercentEncodedWhereItMustBeAndOtherwiseAsBuilt) {
  const PathCase cases[] = {
      {"plain", "k7.jpg", "/tp/k7.jpg"},
      {"blanks", " a  b .jpg", "/tp/%20a%20%20b%20.jpg"},
      {"GBK bytes", "显卡.jpg"_gbk, "/tp/%CF%D4%BF%A8.jpg"},
      {"GBK with 0x5C and 0x7C trail bytes", "\x95\x5C\x81\x7C.jpg", "/tp/%95\\%81|.jpg"},
      {"fragment and query marks", "a#b?c=d.jpg", "/tp/a%23b%3Fc=d.jpg"},
      {"control bytes and DEL", "a\tb\x01\x1F\x7F\r\n.jpg", "/tp/a%09b%01%1F%7F%0D%0A.jpg"},
      {"a NUL byte", Text("a\0b.jpg", 7), "/tp/a%00b.jpg"},
      {"percent signs stay", "100%.jpg%41%2", "/tp/100%.jpg%41%2"},
      {"other printable bytes stay", "!$&'()*+,;=:@~\"<>[]^`{|}\\.jpg", "/tp/!$&'()*+,;=:@~\"<>[]^`{|}\\.jpg"},
      {"dot segments and doubled slashes stay", "../x/./y//z.jpg", "/tp/../x/./y//z.jpg"},
      {"empty name asks for the folder", "", "/tp/"},
  };
  RecordingServer server(Scripted({{0ms, Answer200("ok")}}));
  for (const PathCase& c : cases) {
    EXPECT_EQ(net::HttpReadFile(server.url("/tp/" + c.name)), "ok") << c.what;
  }
  const std::vector<std::string> heads = server.requests();
  ASSERT_EQ(heads.size(), std::size(cases));
  for (std::size_t i = 0; i < heads.size(); ++i)
    EXPECT_EQ(RequestLine(heads[i]), "GET " + cases[i].expected + " HTTP/1.1") << cases[i].what;
}

TEST(HttpRequest, AsksForAFreshAnswerOfAnyType) {
  RecordingServer server(Scripted({{0ms, Answer200("ok")}}));
  ASSERT_EQ(net::HttpReadFile(server.url("/tp/k7.jpg")), "ok");
  ASSERT_EQ(server.requests().size(), 1u);
  const std::string head = server.requests()[0];
  EXPECT_EQ(Header(head, "Host"), "127.0.0.1:" + std::to_string(server.port())) << head;
  EXPECT_EQ(Header(head, "Cache-Control"), "no-cache, no-store") << head;
  EXPECT_EQ(Header(head, "Pragma"), "no-cache") << head;
  EXPECT_EQ(Header(head, "Accept"), "*/*") << head;
  for (const char* conditional : {"If-Modified-Since", "If-None-Match", "Range"})
    EXPECT_EQ(Header(head, conditional), "<none>") << head;
}

// Whatever the answer says, what came of its body is the result.
struct AnswerCase {
  const char* what;
  std::vector<Piece> answer;
  std::string expected;
};

TEST(HttpRequest, BodyIsTheResultWhateverTheAnswer) {
  RecordingServer elsewhere(Scripted({{0ms, Answer200("redirected")}}));
  const AnswerCase cases[] = {
      {"server error", {{0ms, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops"}}, "oops"},
      {"redirect, not followed",
       {{0ms, "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url("/tp/x.jpg") + "\r\nContent-Length: 5\r\n\r\nmoved"}},
       "moved"},
      {"chunked", {{0ms, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"}}, "abcde"},
      {"ended by closing", {{0ms, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nxyz"}}, "xyz"},
      {"closed before its length", {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"}}, "abc"},
      {"slow but inside the bound",
       {{0ms, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n"}, {600ms, "ab"}, {600ms, "cd"}, {600ms, "ef"}},
       "abcdef"},
      {"closed without an answer", {}, ""},
  };
  for (const AnswerCase& c : cases) {
    RecordingServer server(Scripted(c.answer));
    EXPECT_EQ(net::HttpReadFile(server.url("/tp/a.jpg")), c.expected) << c.what;
  }
  EXPECT_EQ(elsewhere.connections(), 0) << "a redirect was followed";
}

// No request at all: no host, a host that curl would read differently, or a
// scheme other than plain HTTP.
TEST(HttpRequest, UrlsWithoutAPlainHttpHostAskNothing) {
  RecordingServer server(Scripted({{0ms, Answer200("ok")}}));
  const std::string port = std::to_string(server.port());
  const std::string file = testsupport::TestHttpEnv().root + "/zuk_lx.htm";
  ASSERT_TRUE(std::filesystem::exists(file));
  const Text urls[] = {
      "",
      "http://",
      "http:///tp/a.jpg",
      "http:///127.0.0.1:" + port + "/tp/a.jpg",
      "http://127.0.0.1:" + port + "?x/tp/a.jpg",
      "http://127.0.0.1:" + port + "#x/tp/a.jpg",
      "http://127.0.0.1:" + port + " /tp/a.jpg",
      "https://127.0.0.1:" + port + "/tp/a.jpg",
      "ftp://127.0.0.1:" + port + "/tp/a.jpg",
      "file://" + file,
      "127.0.0.1:" + port + "/tp/a.jpg",
  };
  for (const Text& url : urls) {
    const auto start = Clock::now();
    EXPECT_EQ(net::HttpReadFile(url), "") << url;
    EXPECT_LT(SecondsSince(start), kAtOnce) << url;
  }
  EXPECT_EQ(server.connections(), 0);
  // The same server is reached by a URL of the desk's form, scheme in any case.
  EXPECT_EQ(net::HttpReadFile("HTTP://127.0.0.1:" + port + "/tp/a.jpg"), "ok");
}

// A body that never ends is cut at the cap and returned.
TEST(HttpRequest, EndlessBodyIsCutAtTheCap) {
  const std::string chunk = Noise(64 * 1024, 3);
  RecordingServer server([&chunk](int fd) {
    if (!SendAll(fd, "HTTP/1.0 200 OK\r\n\r\n")) return;
    while (SendAll(fd, chunk)) {
    }
  });
  const auto start = Clock::now();
  const units::Bytes got = net::HttpReadFile(server.url("/tp/endless.bmp"));
  EXPECT_LT(SecondsSince(start), kBound + kMargin);
  ASSERT_EQ(got.size(), net::kFetchCap);
  std::size_t wrong = 0;
  for (std::size_t at = 0; at < got.size(); at += chunk.size())
    wrong += got.compare(at, chunk.size(), chunk, 0, std::min(chunk.size(), got.size() - at)) != 0;
  EXPECT_EQ(wrong, 0u);
}

// A connection held open with nothing sent ends at the bound even when the
// headers have come: the bound covers the whole fetch.
TEST(HttpRequest, HeadersThenNothingEndsAtTheBoundWithNothing) {
  RecordingServer server([](int fd) {
    if (SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")) HoldUntilClosed(fd);
  });
  const auto start = Clock::now();
  EXPECT_EQ(net::HttpReadFile(server.url("/tp/a.jpg")), "");
  const double took = SecondsSince(start);
  EXPECT_GE(took, kBound - 0.1);
  EXPECT_LT(took, kBound + kMargin);
}

}  // namespace
