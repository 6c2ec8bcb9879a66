#pragma once
// The units of a window, as the desk's handlers see them. Qt stays behind
// these classes: each unit owns its widget through a private implementation,
// so domain code only ever names these types.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"

class QAbstractItemModel;
class QWidget;

namespace units {

using Event = std::function<void()>;  // one handler per (unit, event); empty = unbound

// Runs a bound handler. A handler may replace or clear its own event, or close
// the window, while it runs: the copy keeps the callable alive until it ends.
inline void Raise(const Event& e) {
  if (e) {
    const Event copy = e;
    copy();
  }
}
using Bytes = std::string;            // a byte set (picture bytes)
using Row = std::vector<Text>;        // the cells of one list row, column 0 first

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

enum class Border { None, Single, Sunken };
enum class Align { Left, Center, Right };

// Base of every unit: a name unique within its window, the `disable` flag and
// visibility. `widget()` is for the platform layer and tests only.
class Unit {
 public:
  virtual ~Unit();
  const std::string& name() const { return name_; }
  virtual void setDisabled(bool disabled);  // `disable`
  virtual bool disabled() const;
  bool visible() const;  // shown as a person would see it (page current, window shown)
  QWidget* widget() const { return widget_; }
  // Unbinds every event of the unit, so that none runs while its window comes apart.
  virtual void clearEvents() {}

 protected:
  Unit(std::string name, QWidget* widget);
  std::string name_;
  QWidget* widget_;
};

// 编辑框. Every program write raises ContentChanged once, synchronously, before
// it returns, also when the text is unchanged; every change by the user raises
// it once. Holds any bytes, no length limit.
class EditBox : public Unit {
 public:
  Text content() const;
  void setContent(const Text& text);
  Event ContentChanged;
  void clearEvents() override { ContentChanged = nullptr; }
  // What a person does: replace the text as if typed key by key (tests).
  void typeText(const std::string& utf8);
  ~EditBox() override;
  struct Impl;
  explicit EditBox(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 标签 and 透明标签. Writing `caption` raises nothing. A picture label shows the
// byte set written to `picture`: recognised by its leading bytes, scaled down
// to fit keeping its proportions, never enlarged, centred.
class Label : public Unit {
 public:
  Text caption() const;
  void setCaption(const Text& text);
  // The old picture goes at once; the new one is decoded off the UI thread
  // and shows when it is ready. The empty set, or bytes of no picture, clear.
  void setPicture(const Bytes& bytes);
  // The picture the last bytes make, once decoded (these wait for it).
  bool hasPicture() const;
  int pictureWidth() const;   // size as drawn, 0 without a picture
  int pictureHeight() const;
  Event DoubleClicked;        // left-button double-click
  void clearEvents() override { DoubleClicked = nullptr; }
  ~Label() override;
  struct Impl;
  explicit Label(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 超级列表框 in report view. Cells hold Texts byte for byte. CurrentRowChanged
// is raised only when the user makes another row current (a click on another
// row, an arrow key); program changes to the rows raise nothing. A list on a
// page behind the current one has no widget until that page is first shown.
class ListView : public Unit {
 public:
  void setDisabled(bool disabled) override;
  bool disabled() const override;
  void deleteAllRows();                        // DeleteAllListRows
  int insertRow();                             // InsertListRow (append), gives the index
  void setCellText(int row, int column, const Text& text);  // SetListCellText
  Text cellText(int row, int column) const;    // GetListCellText; missing cell = empty
  void appendRow(Row cells);                   // one row with all its cells at once
  void replaceRows(std::vector<Row> rows);     // old rows -> whole new result, one change
  int rowCount() const;
  int selectedRow() const;                     // SelectedRow: first selected row or -1
  int currentRow() const;                      // focused row or -1
  int columnCount() const;
  // The rows as a Qt model, for the platform layer and tests only: it exists
  // from the start, also while the view of a page not yet shown does not.
  QAbstractItemModel* itemModel() const;
  Event CurrentRowChanged;
  void clearEvents() override { CurrentRowChanged = nullptr; }
  // What a person does (tests): click a row, press an arrow key.
  void clickRow(int row);
  void pressKey(int qtKey);
  ~ListView() override;
  struct Impl;
  explicit ListView(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 超级按钮: raises 被单击 (Clicked) when clicked; never a tab stop.
class Button : public Unit {
 public:
  Text caption() const;
  Text tooltip() const;
  Event Clicked;  // 被单击
  void clearEvents() override { Clicked = nullptr; }
  void click();   // what a person does (tests)
  ~Button() override;
  struct Impl;
  explicit Button(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 高级选择夹: pages addressed by 0-based index; a disabled page shows a grey
// title and cannot be opened; a hidden page is never shown.
class TabControl : public Unit {
 public:
  void setPageDisabled(int page, bool disabled);  // SetPageDisabled
  bool pageDisabled(int page) const;
  bool pageHidden(int page) const;
  int pageCount() const;
  int currentPage() const;
  bool openPage(int page);  // what a person does; false when the page cannot be opened
  ~TabControl() override;
  struct Impl;
  explicit TabControl(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 状态条: one part, docked along the bottom.
class StatusBar : public Unit {
 public:
  void setText(int part, const Text& text);  // SetStatusBarText
  Text text(int part) const;
  ~StatusBar() override;
  struct Impl;
  explicit StatusBar(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 超文本浏览框: an embedded web view.
class WebView : public Unit {
 public:
  Text url() const;
  void setUrl(const Text& url);
  ~WebView() override;
  struct Impl;
  explicit WebView(std::string name, std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> d;
};

// 通用对话框: a unit of the window that draws nothing there; it stands for the
// system's file dialog, which OpenCommonDialog opens. It keeps the values last
// written to its properties. Its standing options: an existing file is
// chosen only after the user confirms replacing it, only a path in an
// existing folder is taken, and there is no read-only check box.
class CommonDialog : public Unit {
 public:
  enum Kind { kOpenFile = 0, kSaveFile = 1 };
  explicit CommonDialog(std::string name);
  ~CommonDialog() override;

  int kind() const { return kind_; }
  void setKind(int kind) { kind_ = kind; }
  Text title() const { return title_; }
  void setTitle(const Text& title) { title_ = title; }
  // Pairs of description and pattern, all separated by "|"; a pattern may
  // hold several, separated by ";". The first pair is selected at the start.
  Text filter() const { return filter_; }
  void setFilter(const Text& filter) { filter_ = filter; }
  // Given to a name typed without an extension.
  Text defaultExt() const { return defaultExt_; }
  void setDefaultExt(const Text& ext) { defaultExt_ = ext; }
  // Where the dialog opens when that folder exists (relative to the current
  // folder); otherwise in the folder of the last confirmed dialog of this
  // run, else the user's documents folder, else the home folder.
  Text initialDir() const { return initialDir_; }
  void setInitialDir(const Text& dir) { initialDir_ = dir; }
  // The name proposed when the dialog opens; after a confirmed dialog the
  // full path of the chosen file.
  Text fileName() const { return fileName_; }
  void setFileName(const Text& name) { fileName_ = name; }

 private:
  int kind_ = kOpenFile;
  Text title_, filter_, defaultExt_, initialDir_, fileName_;
};

// Shows the dialog of the unit's kind (open or save a file), modal for the
// whole program, and returns when it closes: true when the user confirmed a
// file, whose full path is then in FileName; false when the user cancelled
// or closed it, or when it cannot be shown (FileName unchanged).
bool OpenCommonDialog(CommonDialog& dialog);

// Free forms under the names the handlers use.
inline void DeleteAllListRows(ListView& l) { l.deleteAllRows(); }
inline int InsertListRow(ListView& l) { return l.insertRow(); }
inline void SetListCellText(ListView& l, int row, int col, const Text& t) { l.setCellText(row, col, t); }
inline Text GetListCellText(const ListView& l, int row, int col) { return l.cellText(row, col); }
inline void SetStatusBarText(StatusBar& s, int part, const Text& t) { s.setText(part, t); }
inline void SetPageDisabled(TabControl& t, int page, bool disabled) { t.setPageDisabled(page, disabled); }

}  // namespace units
