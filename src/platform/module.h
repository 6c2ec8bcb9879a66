#pragma once
// Modules of the program: shared objects built beside it that hold the code
// over a library the windows do not need to open. libcurl and Connector/C
// bring some thirty libraries of their own (TLS, Kerberos, LDAP, SSH...);
// linked into the program, loading them would take longer at every start than
// a bare Qt window needs to show, so the picture fetch and the catalogue's
// commands each live in a module that is loaded when first used or, after the
// first window has painted, on a thread of its own.

#include <atomic>
#include <mutex>

namespace platform {

// One module: first the file beside the program, then the one of the build.
// Objects of this class are constant-initialised statics, so that any thread
// may use one at any time.
class Module {
 public:
  constexpr Module(const char* fileName, const char* buildPath, const char* entrySymbol)
      : fileName_(fileName), buildPath_(buildPath), entrySymbol_(entrySymbol) {}

  // The module's entry point, the module loaded the first time (a caller
  // meanwhile waits for that load); nullptr when it cannot be loaded, which
  // later calls answer without trying again. Safe on any thread.
  void* entry() const;

  const char* fileName() const { return fileName_; }
  const char* buildPath() const { return buildPath_; }
  const char* entrySymbol() const { return entrySymbol_; }

 private:
  const char* fileName_;
  const char* buildPath_;
  const char* entrySymbol_;
  // A load that throws (out of memory) leaves the module to the next call.
  mutable std::mutex loading_;
  mutable std::atomic<bool> tried_{false};
  mutable void* entry_ = nullptr;  // published by tried_
};

// The picture fetch over libcurl (http.cpp) and the catalogue's commands
// over Connector/C (db.cpp).
extern const Module kFetchModule;
extern const Module kCatalogueModule;

// Loads `m` and answers its entry point; nullptr when neither file is there
// or holds the entry. Loads every time it is called: Module::entry keeps
// what one call found.
void* LoadModuleEntry(const Module& m);

// The modules that the desk's handlers use soon after start (the picture
// fetch, the catalogue's commands), loaded on a thread of their own, once
// per run however often this is called. UI thread, once a window has
// painted: the dynamic loader takes one lock for every load, and the UI
// thread takes it too while it loads what its first paint needs.
void LoadModulesAside();

}  // namespace platform
