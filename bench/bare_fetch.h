#pragma once
// A bare libcurl GET into memory, with none of the desk's settings: the floor
// that the desk's picture fetch, and a whole part choice, are measured
// against. One easy handle per fetch, as the desk's fetch has. Header only.
#include <curl/curl.h>

#include <mutex>
#include <string>

namespace bench {

// The body of `url`; empty when nothing came.
inline std::string BareCurlFetch(const std::string& url) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::string body;
  CURL* curl = curl_easy_init();
  if (!curl) return body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  return body;
}

}  // namespace bench
