#pragma once
// Where the tests' shop site runs. CTest's http_site fixture starts
// tests/fixtures/test-site.sh, whose server writes an env file (HOST=, PORT=,
// ROOT=) at QUOVRA_TEST_HTTP_ENV. Header only.
#include <fstream>
#include <string>

#include "platform/text.h"

namespace testsupport {

struct HttpEnv {
  bool ok = false;
  std::string error;
  Text host;          // 127.0.0.1
  int port = 0;
  std::string root;   // the folder served; /tp/ holds the pictures
  Text webHost() const { return host + ":" + std::to_string(port); }  // as the desk's webHost
};

inline HttpEnv ReadHttpEnv(const std::string& path) {
  HttpEnv env;
  std::ifstream in(path);
  if (!in) {
    env.error = "no shop site env file at " + path + " (run the tests through ctest)";
    return env;
  }
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "HOST") env.host = value;
    else if (key == "PORT") env.port = std::stoi(value);
    else if (key == "ROOT") env.root = value;
  }
  env.ok = !env.host.empty() && env.port > 0 && !env.root.empty();
  if (!env.ok) env.error = "incomplete shop site env file " + path;
  return env;
}

#ifdef QUOVRA_TEST_HTTP_ENV
inline const HttpEnv& TestHttpEnv() {
  static const HttpEnv env = ReadHttpEnv(QUOVRA_TEST_HTTP_ENV);
  return env;
}
#endif

}  // namespace testsupport
