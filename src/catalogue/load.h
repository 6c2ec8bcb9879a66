#pragma once
// The common load procedure that every catalogue loader follows, and the
// building blocks it is made of (the platform load runs two statements over
// one connection with the same blocks).
//
// Everything here runs on a load's worker thread. A worker never touches a
// unit: each read of a unit goes through ui::ask, each change through
// ui::post, so the unit pointers a load carries are only dereferenced on the
// UI thread, and only while the window's hand-off is open.
//
// Failures are silent by design: a connection that does not open, a
// statement that fails or a result that cannot be fetched all end as a
// result of no rows, and the end step still runs. So does an exception (out
// of memory, say): the connection and the result are held by owners, and
// each loader holds its end step in an EndStep from its first line, so the
// result is freed, the connection closed and the end step posted, in that
// order, on every path out of the load.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/statements.h"
#include "platform/db.h"
#include "platform/text.h"
#include "platform/units/units.h"

namespace desk {
struct MainUnits;
}

namespace catalogue {

// The four boxes of the settings page that a load takes its connection from.
struct SettingsBoxes {
  units::EditBox* port = nullptr;
  units::EditBox* host = nullptr;
  units::EditBox* user = nullptr;
  units::EditBox* password = nullptr;
};
SettingsBoxes SettingsBoxesOf(const desk::MainUnits& m);

struct ConnectionSettings {
  Text host;
  Text user;
  Text password;
  int port = 0;
};

inline constexpr const char* kDatabase = "zuk_k";

// Step 1: the settings as the boxes hold them now (read on the UI thread).
// nullopt when the window has gone, so the load has nobody to report to.
std::optional<ConnectionSettings> ReadConnectionSettings(const SettingsBoxes& boxes);

// A cell of the list's selected row (the empty text without one), read on the
// UI thread; nullopt when the window has gone.
std::optional<Text> AskSelectedCell(units::ListView* list, int column);

// Step 2: the load's own connection, empty when it does not open.
DbConnectionOwner Connect(const ConnectionSettings& settings);

// Steps 3 and 4: runs the statement (its answer is not looked at), fetches the
// whole result and puts its cursor on the first row. Empty when none.
DbResultOwner RunStatement(DbConnection* connection, const Text& statement);

// Step 6: hands over one row per result row, in the result's order. Each
// column is read by its exact name into a text of its own that starts empty
// for the walk, so a column the result lacks stays empty in every row.
void WalkRows(DbResult* result, const Columns& columns, const std::function<void(const units::Row&)>& row);
std::vector<units::Row> CollectRows(DbResult* result, const Columns& columns);

// One change on the UI thread: the list goes from its rows to `rows` at once.
// `stillWanted`, when given, is asked on the UI thread first; a false answer
// drops the change.
void PostReplaceRows(units::ListView* list, std::vector<units::Row> rows,
                     std::function<bool()> stillWanted = {});

enum class Fill {
  AppendEach,  // the list is not emptied; one change per row (start-up lists)
  ReplaceAll,  // old rows -> whole result as one change, also empty on failure
};

// One single-statement load, as data.
struct ListLoad {
  // Built on the worker once the connection is open (so it can escape on
  // it); may ask the UI thread for a text of a list.
  std::function<Text(DbConnection*)> statement;
  Columns columns;
  units::ListView* list = nullptr;
  Fill fill = Fill::AppendEach;
  std::function<bool()> stillWanted;  // ReplaceAll: see PostReplaceRows
};

// Step 8, the loader's end step: posted to the UI thread when the EndStep
// goes, whatever way the load ends. A loader makes it first, so that it goes
// last, after the result is freed and the connection closed.
class EndStep {
 public:
  explicit EndStep(std::function<void()> step) noexcept : step_(std::move(step)) {}
  ~EndStep();
  EndStep(const EndStep&) = delete;
  EndStep& operator=(const EndStep&) = delete;

 private:
  std::function<void()> step_;
};

// Steps 1 to 7 of the common load procedure, on the calling worker; the
// caller holds the end step.
void RunLoad(const SettingsBoxes& boxes, const ListLoad& load);

}  // namespace catalogue
