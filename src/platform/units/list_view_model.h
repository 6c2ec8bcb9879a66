#pragma once
// The rows of a list view as a Qt table model. Cells stay GBK Texts; a cell
// is converted for display only when the view asks for it, which it does for
// the rows it paints, so a new result of any size costs one swap.
#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "platform/units/units.h"

namespace units {

class ListRowModel : public QAbstractTableModel {
 public:
  explicit ListRowModel(std::vector<std::string> titles);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int rows() const { return static_cast<int>(rows_.size()); }
  int columns() const { return static_cast<int>(titles_.size()); }
  // A row may hold fewer cells than there are columns (rows handed over whole
  // are taken as they are); the missing cells read as the empty text.
  const Text& cell(int row, int column) const;
  void setCell(int row, int column, const Text& text);
  int appendRow(Row cells);
  void replaceRows(std::vector<Row> rows);  // one model reset

 private:
  std::vector<std::string> titles_;  // UTF-8
  std::vector<Row> rows_;
};

}  // namespace units
