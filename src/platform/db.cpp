// The catalogue's database commands, handed to the module that holds
// Connector/C (db_module.cpp). Without that module no connection opens, so
// every load fails as it does with the server away: silently, with no rows.
#include "platform/db.h"

#include <atomic>

#include "platform/db_backend.h"
#include "platform/module.h"

namespace {

std::atomic<unsigned> g_connectTimeout{20};

// Loads the module the first time; nullptr without it.
const DbBackend* Backend() {
  const auto entry = reinterpret_cast<DbModuleEntry>(platform::kCatalogueModule.entry());
  return entry ? entry() : nullptr;
}

// For commands on a handle, which only the loaded module can have made.
const DbBackend& Loaded() { return *Backend(); }

}  // namespace

void SetDbConnectTimeout(unsigned seconds) { g_connectTimeout.store(seconds); }

unsigned DbConnectTimeout() { return g_connectTimeout.load(); }

DbConnection* DbConnect(const Text& host, const Text& account, const Text& password,
                        const Text& database, int port) {
  // A port outside the TCP range would be truncated by the library and reach
  // some other port; it is refused instead.
  if (port < 0 || port > 65535) return nullptr;
  const DbBackend* db = Backend();
  return db ? db->connect(host, account, password, database, port, DbConnectTimeout()) : nullptr;
}

bool DbExecute(DbConnection* connection, const Text& statement) {
  return connection && Loaded().execute(connection, statement);
}

DbResult* DbStoreResult(DbConnection* connection) {
  return connection ? Loaded().storeResult(connection) : nullptr;
}

void DbFirstRow(DbResult* result) {
  if (result) Loaded().firstRow(result);
}

std::uint64_t DbRowCount(DbResult* result) { return result ? Loaded().rowCount(result) : 0; }

bool DbReadField(DbResult* result, std::string_view column, Text& value) {
  return result && Loaded().readField(result, column, value);
}

void DbNextRow(DbResult* result) {
  if (result) Loaded().nextRow(result);
}

void DbFreeResult(DbResult* result) {
  if (result) Loaded().freeResult(result);
}

void DbClose(DbConnection* connection) {
  if (connection) Loaded().close(connection);
}

Text DbEscape(DbConnection* connection, const Text& text) {
  return connection ? Loaded().escape(connection, text) : Text();
}
