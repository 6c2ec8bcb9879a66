#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { close(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  // Closes now; false when the close reports a failed write.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAt(int fd, const Text& bytes, off_t offset) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Writes `bytes` from the start and cuts the file after them, durably.
bool Store(int fd, const Text& bytes) {
  return WriteAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

std::optional<Text> ReadWhole(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.open()) return std::nullopt;
  Text out;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A new, empty file in `folder` under a name of its own, with the permission
// bits that a new file of the desk gets (0666 less the umask).
Fd CreateBeside(const std::string& folder, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto tick = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "/.quovra-%ld-%u-%llx.tmp", static_cast<long>(::getpid()), counter++,
                  tick & 0xFFFFFFFFull);
    name = folder + suffix;
    Fd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.open()) return fd;
    if (errno != EEXIST) break;
  }
  name.clear();
  return Fd();
}

void SyncFolder(const std::string& folder) {
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.open()) ::fsync(fd.get());
}

// The file stays where it is: the new content is written over the old, and
// the old content goes back when the new does not fit. Overwriting blocks the
// file already has needs no new room, so putting it back works on a full disk.
bool OverwriteInPlace(const std::string& target, Fd& file, const Text& content) {
  const std::optional<Text> old = ReadWhole(target);
  if (Store(file.get(), content) && file.close()) return true;
  if (old && file.open()) Store(file.get(), *old);
  return false;
}

}  // namespace

bool WriteWholeFile(const Text& path, const Text& content) {
  std::string target = text::ToUtf8(path);  // file names are UTF-8 here
  if (target.empty()) return false;
  // Through a symbolic link to the file it names, so that the link stays.
  if (char* resolved = ::realpath(target.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return false;  // a folder or a device is no quotation
  Fd existing;
  if (exists) {
    // Whether the desk may change the file is the file's own permission,
    // never the folder's: a read-only file is not replaced.
    existing = Fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (!existing.open()) return false;
  }

  const std::string folder = FolderOf(target);
  std::string temporary;
  Fd fresh = CreateBeside(folder, temporary);
  if (!fresh.open()) return exists && OverwriteInPlace(target, existing, content);
  existing.close();

  bool ok = true;
  if (exists) {
    // The owner first: changing it clears the set-id bits that chmod restores.
    // Where the desk may not give the file away, it stays the desk's.
    struct stat made {};
    if (::fstat(fresh.get(), &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
      [[maybe_unused]] const int given = ::fchown(fresh.get(), old.st_uid, old.st_gid);
    }
    ok = ::fchmod(fresh.get(), old.st_mode & 07777) == 0;
  }
  ok = ok && Store(fresh.get(), content);
  ok = fresh.close() && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}
