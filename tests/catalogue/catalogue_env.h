#pragma once
// Where the test catalogue server runs. scripts/catalogue-server.sh start
// writes an env file (KEY=value lines: HOST, PORT, USER, PASSWORD, SOCKET,
// ADMIN_USER); CTest's catalogue_db fixture starts the server with its file at
// QUOVRA_TEST_DB_ENV. Header only, so any test folder can include it without
// a build change.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/text.h"

namespace testsupport {

struct CatalogueEnv {
  bool ok = false;
  std::string error;     // why the file could not be used
  Text host;             // always 127.0.0.1
  int port = 0;
  Text user;             // the desk's read-only account
  Text password;
  std::string socket;    // Unix socket, for an admin connection
  std::string adminUser; // logs in over `socket` without a password
};

// Reads the env file; ok = false with a message when it is missing or lacks
// HOST, PORT or USER. Values run to the end of their line, unquoted.
inline CatalogueEnv ReadCatalogueEnv(const std::string& path) {
  CatalogueEnv env;
  std::ifstream in(path);
  if (!in) {
    env.error = "no catalogue server env file at " + path +
                " (run the tests through ctest, or scripts/catalogue-server.sh start)";
    return env;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "HOST") env.host = value;
    else if (key == "PORT") env.port = std::atoi(value.c_str());
    else if (key == "USER") env.user = value;
    else if (key == "PASSWORD") env.password = value;
    else if (key == "SOCKET") env.socket = value;
    else if (key == "ADMIN_USER") env.adminUser = value;
  }
  if (env.host.empty() || env.port <= 0 || env.user.empty()) {
    env.error = "incomplete catalogue server env file " + path;
    return env;
  }
  env.ok = true;
  return env;
}

#ifdef QUOVRA_TEST_DB_ENV
// The env of the server that CTest's fixture started for this build.
inline const CatalogueEnv& TestCatalogueEnv() {
  static const CatalogueEnv env = ReadCatalogueEnv(QUOVRA_TEST_DB_ENV);
  return env;
}
#endif

}  // namespace testsupport
