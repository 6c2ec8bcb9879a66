#pragma once
// The catalogue's database commands over MariaDB Connector/C. A handle or a
// result of nullptr is accepted by every command, which then does nothing and
// answers 0, false or the empty text.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text.h"

struct DbConnection;  // one connection, owned by one load
struct DbResult;      // a whole fetched result with its row cursor

// Connect time-out in seconds for every later DbConnect (20 unless a test
// shortens it). No read or write time-out is ever set.
void SetDbConnectTimeout(unsigned seconds);
unsigned DbConnectTimeout();

// A fresh connection, or nullptr when connecting or logging in fails, or
// when the connection cannot be put on the server's default character set
// (GBK bytes would then be converted on the way). Empty host, account or
// password are passed as absent; port 0 is the library's default. No socket
// name, no client flags.
DbConnection* DbConnect(const Text& host, const Text& account, const Text& password,
                        const Text& database, int port);
// Sends the statement's bytes; true when the server accepted it.
bool DbExecute(DbConnection* connection, const Text& statement);
// The whole result of the last statement, or nullptr when there is none.
DbResult* DbStoreResult(DbConnection* connection);
// Puts the cursor on the first row.
void DbFirstRow(DbResult* result);
// Number of rows of the result.
std::uint64_t DbRowCount(DbResult* result);
// The value of the column of exactly that name (case-sensitive, the first of
// equal names) in the row at the cursor; SQL NULL gives the empty text. An
// unknown name leaves `value` unchanged and answers false.
bool DbReadField(DbResult* result, std::string_view column, Text& value);
// Moves the cursor to the next row.
void DbNextRow(DbResult* result);
void DbFreeResult(DbResult* result);
void DbClose(DbConnection* connection);
// The text escaped for a quoted string literal in the connection's character
// set (mysql_real_escape_string); the empty text for a null connection.
Text DbEscape(DbConnection* connection, const Text& text);

// Owners for a load's connection and result: the result is freed and the
// connection closed when the owner goes, on every path out of the load,
// exceptions included. Free a result before closing its connection.
struct DbFreeResultOnExit {
  void operator()(DbResult* result) const { DbFreeResult(result); }
};
struct DbCloseOnExit {
  void operator()(DbConnection* connection) const { DbClose(connection); }
};
using DbResultOwner = std::unique_ptr<DbResult, DbFreeResultOnExit>;
using DbConnectionOwner = std::unique_ptr<DbConnection, DbCloseOnExit>;
