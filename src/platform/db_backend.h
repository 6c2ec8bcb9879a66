#pragma once
// The catalogue's commands as the module libquovra_db.so (db_module.cpp)
// provides them; db.cpp hands each command of db.h to it. A handle is only
// ever given to the module that made it, so the module sees no null handle.
#include <cstdint>
#include <string_view>

#include "platform/db.h"

struct DbBackend {
  DbConnection* (*connect)(const Text& host, const Text& account, const Text& password, const Text& database,
                           int port, unsigned connectTimeout);
  bool (*execute)(DbConnection* connection, const Text& statement);
  DbResult* (*storeResult)(DbConnection* connection);
  void (*firstRow)(DbResult* result);
  std::uint64_t (*rowCount)(DbResult* result);
  bool (*readField)(DbResult* result, std::string_view column, Text& value);
  void (*nextRow)(DbResult* result);
  void (*freeResult)(DbResult* result);
  void (*close)(DbConnection* connection);
  Text (*escape)(DbConnection* connection, const Text& text);
};

// The module's entry point: answers its one table of commands.
using DbModuleEntry = const DbBackend* (*)();
