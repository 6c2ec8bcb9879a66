// The picture fetch's transfer over libcurl, built as the module
// libquovra_http.so (see http_backend.h): one easy handle per fetch, nothing
// shared between fetches but the library's one-time set-up.
//
// Notes on the library, as measured with libcurl 7.88:
// - CURLOPT_TIMEOUT_MS bounds the whole transfer: name resolution, connect,
//   the wait for the answer and every byte of it.
// - With CURLOPT_NOSIGNAL the bound holds during name resolution only with the
//   threaded resolver (Debian's build has it). A transfer that times out while
//   the resolver thread is still in getaddrinfo joins that thread, which may
//   take far longer than the bound, unless CURLOPT_QUICK_EXIT lets it leave
//   the thread behind.
// - curl takes '?' and '#' as the end of the path, refuses a blank and
//   encodes 8-bit bytes itself; everything else of the path goes out as
//   given, but "." and ".." segments are removed unless CURLOPT_PATH_AS_IS.
// - An easy handle keeps no cookies, HSTS or alt-svc entries unless asked, so
//   a fetch stores nothing. The environment's proxy settings apply, as a
//   desktop's do.
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/http.h"
#include "platform/http_backend.h"

namespace net {
namespace {

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl's write callback: appends up to the cap; past it, keeps what fits and
// stops the transfer. Must not throw into curl.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto& body = *static_cast<units::Bytes*>(user);
  const std::size_t n = size * count;
  const std::size_t room = kFetchCap - body.size();
  try {
    body.append(data, std::min(n, room));
  } catch (...) {
    return 0;
  }
  return n <= room ? n : 0;
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Appends `line` to the header list; false when it could not.
bool AddHeader(std::unique_ptr<curl_slist, ListDeleter>& list, const char* line) {
  curl_slist* longer = curl_slist_append(list.get(), line);
  if (!longer) return false;
  (void)list.release();
  list.reset(longer);
  return true;
}

units::Bytes Get(const Text& url) {
  units::Bytes body;
  try {
    InitLibrary();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return {};
    CURL* c = curl.get();
    // No cached copy may answer, and none may be kept of the answer (also by
    // an HTTP/1.0 proxy on the way).
    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (!AddHeader(headers, "Cache-Control: no-cache, no-store") || !AddHeader(headers, "Pragma: no-cache"))
      return {};
    // The settings that make the fetch safe and bounded must all take hold.
    const bool ready =
        curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(kFetchBound.count())) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receive) == CURLE_OK &&
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    if (!ready) return {};
    curl_easy_setopt(c, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Quovra");
    // The status is not looked at and a redirect is not followed: one
    // exchange with the shop's host, whose body is the result.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Whatever ended the transfer (its end, a failure, the bound, the cap),
    // what came is the result.
    (void)curl_easy_perform(c);
  } catch (...) {
    // Out of memory while setting up: what came, if anything, stands.
  }
  return body;
}

}  // namespace
}  // namespace net

extern "C" __attribute__((visibility("default"))) net::HttpGetFn quovra_http_module() { return &net::Get; }
