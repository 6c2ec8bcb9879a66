#pragma once
// Files and folders for the tests that save, and running code with the
// rights of an ordinary user. The suite runs as root in CI, where permission
// bits bind nobody; these helpers make them bind as they do for a seller.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr uid_t kNobody = 65534;

// A fresh folder under /tmp that every user may enter (an unprivileged user
// must reach what is inside), removed with all it holds.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quovra-save-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    chmod(path_.c_str(), 0755);
  }
  ~TempFolder() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
      if (entry.is_directory(ec)) chmod(entry.path().c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  chmod(path.c_str(), mode);
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The names in a folder, sorted; hidden ones included.
inline std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline bool RunningAsRoot() { return geteuid() == 0; }

// While it lives, file-system checks on this thread (the UI thread, where the
// handlers write) are made for the user nobody when the tests run as root;
// otherwise the test user is an ordinary user already. Other threads keep
// their rights.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    if (!RunningAsRoot()) return;
    setfsgid(kNobody);
    setfsuid(kNobody);
    switched_ = true;
  }
  ~AsOrdinaryUser() {
    if (!switched_) return;
    setfsuid(0);
    setfsgid(0);
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
  // Whether the permission bits bind now (false when the switch was refused).
  bool ok() const {
    if (!switched_) return true;
    return setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(kNobody);  // -1 changes nothing, answers the current
  }

 private:
  bool switched_ = false;
};

struct ChildLimits {
  std::optional<rlim_t> fileSize;  // RLIMIT_FSIZE in bytes: a disk that fills up
  bool ordinaryUser = false;       // run as nobody when the tests run as root
};

// Runs `task` in a forked child under `limits` and answers its result, or
// nothing when the limits could not be set or the child did not end normally.
// The child only does file work and leaves with _exit, so the parent's
// threads do not matter to it.
inline std::optional<bool> RunInChild(const std::function<bool()>& task, const ChildLimits& limits) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (limits.fileSize) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the child
      const rlimit limit{*limits.fileSize, *limits.fileSize};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    }
    if (limits.ordinaryUser && RunningAsRoot()) {
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    }
    _exit(task() ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
