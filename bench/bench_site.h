#pragma once
// A private shop site for a benchmark: scripts/site-server.sh on a free port
// of 127.0.0.1, serving a temporary folder that the benchmark fills, stopped
// and removed with the object. And a JPEG of a chosen size to serve. Header
// only; needs a QGuiApplication for the JPEG.
#include <QBuffer>
#include <QColor>
#include <QImage>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/http_env.h"

extern char** environ;

namespace bench {

class BenchSite {
 public:
  BenchSite() {
    char dir[] = "/tmp/quovra-bench-site-XXXXXX";
    if (!mkdtemp(dir)) {
      error_ = "cannot make a temporary folder";
      return;
    }
    dir_ = dir;
    std::filesystem::create_directories(dir_ + "/root/tp");
    if (SiteServer({"start", dir_ + "/state", dir_ + "/root"}) != 0) {
      error_ = "scripts/site-server.sh start failed";
      return;
    }
    env_ = testsupport::ReadHttpEnv(dir_ + "/state/env");
    if (!env_.ok) error_ = env_.error;
  }
  ~BenchSite() {
    if (dir_.empty()) return;
    SiteServer({"stop", dir_ + "/state"});
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  BenchSite(const BenchSite&) = delete;
  BenchSite& operator=(const BenchSite&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // As the desk's webHost setting: "127.0.0.1:PORT".
  Text webHost() const { return env_.webHost(); }
  // The picture URL the desk builds for `name`.
  Text pictureUrl(const Text& name) const { return "http://" + webHost() + "/tp/" + name; }

  // Serves `bytes` as /tp/<name>; false when it could not be written.
  bool addPicture(const Text& name, const std::string& bytes) const {
    std::ofstream out(dir_ + "/root/tp/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
  }

 private:
  // Runs scripts/site-server.sh with `args` (no shell); its exit status, -1
  // when it could not run.
  static int SiteServer(std::vector<std::string> args) {
    args.insert(args.begin(), QUOVRA_SOURCE_DIR "/scripts/site-server.sh");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_;
  std::string error_;
  testsupport::HttpEnv env_;
};

// A baseline JPEG of coloured noise of at least `size` bytes (noise keeps
// the encoder from compressing it away), as large a part picture as a shop
// puts up.
inline std::string NoiseJpeg(std::size_t size) {
  std::uint32_t seed = 1;
  for (int side = 64;; side += 2) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        image.setPixel(x, y, seed >> 8);
      }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 85)) return {};
    if (static_cast<std::size_t>(bytes.size()) >= size) return bytes.toStdString();
  }
}

}  // namespace bench
