#include "platform/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

namespace platform {

const Module kFetchModule(QUOVRA_HTTP_MODULE_NAME, QUOVRA_HTTP_MODULE_PATH, "quovra_http_module");
const Module kCatalogueModule(QUOVRA_DB_MODULE_NAME, QUOVRA_DB_MODULE_PATH, "quovra_db_module");

namespace {

// The folder of the running program, with its trailing slash; empty when
// it cannot be read.
std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof path)) return {};
  const std::string program(path, static_cast<std::size_t>(n));
  return program.substr(0, program.rfind('/') + 1);
}

}  // namespace

void* LoadModuleEntry(const Module& m) {
  const std::string folder = ProgramFolder();
  const std::string beside = folder.empty() ? std::string() : folder + m.fileName();
  for (const std::string& path : {beside, std::string(m.buildPath())}) {
    if (path.empty()) continue;
    // All of its symbols now, on the loading thread, and none of them for
    // the rest of the program; never unloaded, as its code may be running.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) continue;
    if (void* entry = dlsym(module, m.entrySymbol())) return entry;
  }
  return nullptr;
}

void* Module::entry() const {
  if (tried_.load(std::memory_order_acquire)) return entry_;
  const std::lock_guard<std::mutex> lock(loading_);
  if (!tried_.load(std::memory_order_relaxed)) {
    entry_ = LoadModuleEntry(*this);
    tried_.store(true, std::memory_order_release);
  }
  return entry_;
}

void LoadModulesAside() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  try {
    // Never destroyed: the program ends by _Exit, and a loading thread must
    // not be terminated then. An orderly exit (the tests') waits for it, so
    // the loader is not torn down under a load.
    static std::thread* loader = new std::thread([] {
      try {
        (void)kFetchModule.entry();
        (void)kCatalogueModule.entry();
      } catch (...) {
        // Out of memory: each module loads at its first use instead.
      }
    });
    std::atexit([] { loader->join(); });
  } catch (const std::system_error&) {
    // No thread to spare: each module loads at its first use.
  }
}

}  // namespace platform
