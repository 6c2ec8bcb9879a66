// The display check the program makes before Qt would abort without one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/app.h"

namespace {

// Sets the three variables for one check and puts them back afterwards.
class DisplayEnv {
 public:
  using Values = std::map<std::string, std::string>;
  explicit DisplayEnv(const Values& values) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~DisplayEnv() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

// An X server's listening socket in the abstract namespace, as Xorg and Xvfb make it.
class FakeXSocket {
 public:
  explicit FakeXSocket(int number) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(a.sun_path + 1, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), length) == 0 && listen(fd_, 4) == 0;
  }
  ~FakeXSocket() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

TEST(DisplayAvailable, OnlyADisplayThatAnswersCounts) {
  {
    DisplayEnv env(DisplayEnv::Values{});
    EXPECT_FALSE(DisplayAvailable());
  }
  {
    DisplayEnv env(DisplayEnv::Values{{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_TRUE(DisplayAvailable());
  }
  {
    DisplayEnv env(DisplayEnv::Values{{"DISPLAY", ":4711"}});  // named, but nobody listens
    EXPECT_FALSE(DisplayAvailable());
  }
  {
    DisplayEnv env(DisplayEnv::Values{{"DISPLAY", "garbage"}, {"WAYLAND_DISPLAY", "wayland-4711"}});
    EXPECT_FALSE(DisplayAvailable());
  }
  FakeXSocket x(4712);
  ASSERT_TRUE(x.ok());
  {
    DisplayEnv env(DisplayEnv::Values{{"DISPLAY", ":4712.0"}});
    EXPECT_TRUE(DisplayAvailable());
  }
  {
    // xcb asked for explicitly, with the display gone.
    DisplayEnv env(DisplayEnv::Values{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4711"}});
    EXPECT_FALSE(DisplayAvailable());
  }
}

}  // namespace
