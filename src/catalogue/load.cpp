#include "catalogue/load.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "desk/main_units.h"
#include "platform/ui_thread.h"
#include "quote/conversions.h"

namespace catalogue {

SettingsBoxes SettingsBoxesOf(const desk::MainUnits& m) {
  return {m.serverPortBox, m.serverHostBox, m.serverUserBox, m.serverPasswordBox};
}

std::optional<ConnectionSettings> ReadConnectionSettings(const SettingsBoxes& boxes) {
  return ui::ask([boxes]() -> std::optional<ConnectionSettings> {
    ConnectionSettings s;
    // The order the settings have always been read in: port first.
    if (boxes.port) s.port = quote::ToInteger(boxes.port->content());
    if (boxes.host) s.host = boxes.host->content();
    if (boxes.user) s.user = boxes.user->content();
    if (boxes.password) s.password = boxes.password->content();
    return s;
  });
}

std::optional<Text> AskSelectedCell(units::ListView* list, int column) {
  return ui::ask([list, column]() -> std::optional<Text> {
    if (!list) return Text();
    return units::GetListCellText(*list, list->selectedRow(), column);
  });
}

DbConnectionOwner Connect(const ConnectionSettings& settings) {
  return DbConnectionOwner(DbConnect(settings.host, settings.user, settings.password, kDatabase, settings.port));
}

DbResultOwner RunStatement(DbConnection* connection, const Text& statement) {
  DbExecute(connection, statement);
  DbResultOwner result(DbStoreResult(connection));
  DbFirstRow(result.get());
  return result;
}

void WalkRows(DbResult* result, const Columns& columns, const std::function<void(const units::Row&)>& row) {
  // The low 32 bits as a signed count: a result beyond 2^31 rows walks none.
  const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(DbRowCount(result)));
  units::Row values(columns.size());
  for (std::int32_t i = 1; i <= count; ++i) {
    for (std::size_t c = 0; c < columns.size(); ++c) DbReadField(result, columns[c], values[c]);
    row(values);
    DbNextRow(result);
  }
}

std::vector<units::Row> CollectRows(DbResult* result, const Columns& columns) {
  std::vector<units::Row> rows;
  const auto count = static_cast<std::int32_t>(static_cast<std::uint32_t>(DbRowCount(result)));
  if (count > 0) rows.reserve(static_cast<std::size_t>(count));
  WalkRows(result, columns, [&rows](const units::Row& row) { rows.push_back(row); });
  return rows;
}

void PostReplaceRows(units::ListView* list, std::vector<units::Row> rows, std::function<bool()> stillWanted) {
  // Built on the worker, moved into the list on the UI thread: the UI thread
  // only does the model reset, however many rows there are.
  auto shared = std::make_shared<std::vector<units::Row>>(std::move(rows));
  ui::post([list, shared, stillWanted = std::move(stillWanted)] {
    if (!list) return;
    if (stillWanted && !stillWanted()) return;
    list->replaceRows(std::move(*shared));
  });
}

EndStep::~EndStep() {
  if (!step_) return;
  try {
    ui::post(std::move(step_));
  } catch (...) {
    // Out of memory even for the hand-over: nothing is left to try.
  }
}

void RunLoad(const SettingsBoxes& boxes, const ListLoad& load) {
  const auto settings = ReadConnectionSettings(boxes);
  if (!settings) return;  // the window is gone: nothing of this load can be shown
  DbConnectionOwner connection = Connect(*settings);
  const Text statement = load.statement ? load.statement(connection.get()) : Text();
  DbResultOwner result = RunStatement(connection.get(), statement);
  if (load.fill == Fill::ReplaceAll) {
    PostReplaceRows(load.list, CollectRows(result.get(), load.columns), load.stillWanted);
  } else {
    units::ListView* list = load.list;
    WalkRows(result.get(), load.columns, [list](const units::Row& row) {
      ui::post([list, row] {
        if (list) list->appendRow(row);
      });
    });
  }
  result.reset();
  connection.reset();
}

}  // namespace catalogue
