// The catalogue's database commands over MariaDB Connector/C, built as the
// module libquovra_db.so (see db_backend.h); db.cpp checks every argument
// that needs no connection before a command reaches this file.
//
// Notes on the library, as measured with Connector/C 3.3:
// - MYSQL_OPT_CONNECT_TIMEOUT bounds the TCP connect and the wait for the
//   server's greeting; once connected no read or write time-out applies, so a
//   slow statement is waited for as long as the connection lasts.
// - The client announces a character set of its own (utf8mb4) in the
//   handshake. Right after connecting we ask the server for its default and
//   switch the connection to it, so GBK bytes pass unconverted both ways and
//   mysql_real_escape_string escapes for GBK (a trail byte may be 0x5C). If
//   either step fails the connection is closed and counts as not opened: on
//   the announced set the server would transcode every GBK byte.
// - mysql_real_escape_string is aware of multi-byte characters and escapes
//   the lead byte of an invalid pair (BF 27 -> \BF\'), so no quote can be
//   smuggled into a literal behind a lead byte.
#include <mysql.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "platform/db_backend.h"

struct DbConnection {
  MYSQL* mysql = nullptr;
};

struct DbResult {
  MYSQL_RES* res = nullptr;
  MYSQL_ROW row = nullptr;            // the row at the cursor, or none
  unsigned long* lengths = nullptr;   // byte lengths of `row`'s values
};

namespace {

// The library must be initialised once, before any thread calls mysql_init.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// Per-thread state of the client library. Connector/C 3 keeps none (both calls
// are kept for API compatibility), but other client libraries need them.
struct ThreadGuard {
  ThreadGuard() { mysql_thread_init(); }
  ~ThreadGuard() { mysql_thread_end(); }
};

void InitThread() {
  thread_local ThreadGuard guard;
  (void)guard;
}

const char* OrNull(const Text& text) { return text.empty() ? nullptr : text.c_str(); }

// Switches the connection to the server's default character set; false when
// that set could not be read or taken.
bool UseServerCharset(MYSQL* mysql) {
  static constexpr char kQuery[] = "select @@character_set_server";
  if (mysql_real_query(mysql, kQuery, sizeof kQuery - 1) != 0) return false;
  MYSQL_RES* res = mysql_store_result(mysql);
  if (!res) return false;
  MYSQL_ROW row = mysql_fetch_row(res);
  const bool ok = row && row[0] && *row[0] && mysql_set_character_set(mysql, row[0]) == 0;
  mysql_free_result(res);
  return ok;
}

DbConnection* Connect(const Text& host, const Text& account, const Text& password, const Text& database,
                      int port, unsigned timeout) {
  InitLibrary();
  InitThread();
  // Made before connecting: running out of memory afterwards would leave
  // an open connection that nobody owns.
  auto connection = std::make_unique<DbConnection>();
  MYSQL* mysql = mysql_init(nullptr);
  if (!mysql) return nullptr;
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  // The desk only reads; a server must not be able to ask for a local file.
  unsigned localInfile = 0;
  mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
  if (!mysql_real_connect(mysql, OrNull(host), OrNull(account), OrNull(password),
                          OrNull(database), static_cast<unsigned>(port), nullptr, 0)) {
    mysql_close(mysql);
    return nullptr;
  }
  if (!UseServerCharset(mysql)) {
    mysql_close(mysql);
    return nullptr;
  }
  connection->mysql = mysql;
  return connection.release();
}

bool Execute(DbConnection* connection, const Text& statement) {
  return mysql_real_query(connection->mysql, statement.data(), statement.size()) == 0;
}

DbResult* StoreResult(DbConnection* connection) {
  auto result = std::make_unique<DbResult>();  // before the fetch, for the same reason
  result->res = mysql_store_result(connection->mysql);
  if (!result->res) return nullptr;
  return result.release();
}

void NextRow(DbResult* result) {
  result->row = mysql_fetch_row(result->res);
  result->lengths = result->row ? mysql_fetch_lengths(result->res) : nullptr;
}

void FirstRow(DbResult* result) {
  mysql_data_seek(result->res, 0);
  NextRow(result);
}

std::uint64_t RowCount(DbResult* result) { return mysql_num_rows(result->res); }

bool ReadField(DbResult* result, std::string_view column, Text& value) {
  if (!result->row) return false;
  const unsigned count = mysql_num_fields(result->res);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result->res);
  for (unsigned i = 0; i < count; ++i) {
    std::string_view name(fields[i].name, fields[i].name_length);
    if (name != column) continue;
    if (!result->row[i]) {
      value.clear();
    } else {
      value.assign(result->row[i], result->lengths ? result->lengths[i] : std::strlen(result->row[i]));
    }
    return true;
  }
  return false;
}

void FreeResult(DbResult* result) {
  mysql_free_result(result->res);
  delete result;
}

void Close(DbConnection* connection) {
  mysql_close(connection->mysql);
  delete connection;
}

Text Escape(DbConnection* connection, const Text& text) {
  Text out(text.size() * 2 + 1, '\0');
  unsigned long n = mysql_real_escape_string(connection->mysql, out.data(), text.data(),
                                             static_cast<unsigned long>(text.size()));
  if (n == static_cast<unsigned long>(-1)) return {};
  out.resize(n);
  return out;
}

constexpr DbBackend kBackend{
    .connect = Connect,
    .execute = Execute,
    .storeResult = StoreResult,
    .firstRow = FirstRow,
    .rowCount = RowCount,
    .readField = ReadField,
    .nextRow = NextRow,
    .freeResult = FreeResult,
    .close = Close,
    .escape = Escape,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DbBackend* quovra_db_module() { return &kBackend; }
