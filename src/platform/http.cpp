// The picture fetch: the request URL is made here, the transfer by the
// module that holds libcurl (http_module.cpp). Without that module nothing
// is requested and every fetch brings the empty byte set, as a server that
// cannot be reached does.
#include "platform/http.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_backend.h"
#include "platform/module.h"

namespace net {
namespace {

constexpr std::string_view kScheme = "http://";

// A byte that a request path cannot carry as it is: curl would refuse it,
// end the path at it or (8-bit bytes) encode it in its own way.
bool NeedsEncoding(unsigned char c) { return c <= 0x20 || c >= 0x7F || c == '#' || c == '?'; }

bool StartsWithScheme(std::string_view url) {
  if (url.size() < kScheme.size()) return false;
  return std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char want, char got) {
    return want == (got >= 'A' && got <= 'Z' ? got - 'A' + 'a' : got);
  });
}

// The URL handed to curl: scheme and host as given, the path percent-encoded
// where it must be. nullopt when nothing may be requested: another scheme, no
// host, or a host with bytes that would end it early, which curl would read
// as a different host and path than the ones the URL was built from.
std::optional<std::string> RequestUrl(std::string_view url) {
  if (!StartsWithScheme(url)) return std::nullopt;
  const std::string_view rest = url.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  const std::string_view host = rest.substr(0, slash);
  if (host.empty() || std::any_of(host.begin(), host.end(), [](char c) { return NeedsEncoding(c); }))
    return std::nullopt;
  const std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kScheme);
  out.append(host);
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEncoding(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// Loads the module the first time; nullptr without it.
HttpGetFn Transfer() {
  const auto entry = reinterpret_cast<HttpModuleEntry>(platform::kFetchModule.entry());
  return entry ? entry() : nullptr;
}

}  // namespace

units::Bytes HttpReadFile(const Text& url) {
  try {
    const std::optional<std::string> target = RequestUrl(url);
    if (!target) return {};
    const HttpGetFn get = Transfer();
    return get ? get(*target) : units::Bytes();
  } catch (...) {
    // Out of memory while setting up: nothing was requested.
    return {};
  }
}

}  // namespace net
