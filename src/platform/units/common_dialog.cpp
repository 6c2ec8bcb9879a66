// 通用对话框 over Qt's own file dialog (never the desktop's portal or native
// dialog), so that it looks and behaves the same everywhere.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

#include "platform/units/factory.h"

namespace units {

CommonDialog::CommonDialog(std::string name) : Unit(std::move(name), nullptr) {}

CommonDialog::~CommonDialog() = default;

namespace {

// The folder of the last confirmed dialog of this run. Nothing outlives the run.
QString& LastFolder() {
  static QString folder;
  return folder;
}

QString StartFolder(const Text& initialDir) {
  const QFileInfo asked(DisplayText(initialDir));
  if (!initialDir.empty() && asked.isDir()) return asked.absoluteFilePath();
  if (!LastFolder().isEmpty() && QFileInfo(LastFolder()).isDir()) return LastFolder();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
}

// "description|pattern|..." as Qt's name filters. Qt takes a filter's patterns
// from the parentheses at its end and, with HideNameFilterDetails, shows only
// what stands before them, so each description is shown as it was written,
// parentheses of its own included. "*.*" names every file, also one without
// a dot, as it does in the dialogs these filters were written for.
QStringList NameFilters(const Text& filter) {
  const QStringList parts = DisplayText(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString pattern = p.trimmed();
      patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
    }
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

// Takes a file only in a folder that exists; the replace question is Qt's.
class FileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

 protected:
  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
      const QFileInfo chosen(files.first());
      if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
        // Qt's own words for a missing folder, so that its translations apply.
        const QString text = QCoreApplication::translate(
            "QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.");
        QMessageBox::warning(this, windowTitle(), text.arg(chosen.absolutePath()));
        return;
      }
    }
    QFileDialog::accept();
  }
};

// Qt's file dialog reads and writes its folder history and its view in the
// toolkit's per-user settings, which every Qt program shares. While the
// desk's dialog lives, those settings point where nothing can be read or
// written (a folder under a device file cannot exist, also for root), so the
// dialog starts alike every time and leaves nothing behind.
class ToolkitSettingsAside {
 public:
  ToolkitSettingsAside() : userFolder_(UserSettingsFolder()) { Point(QStringLiteral("/dev/null")); }
  ~ToolkitSettingsAside() { Point(userFolder_); }
  ToolkitSettingsAside(const ToolkitSettingsAside&) = delete;
  ToolkitSettingsAside& operator=(const ToolkitSettingsAside&) = delete;

 private:
  static QString UserSettingsFolder() {
    return QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QtProject")).fileName())
        .absolutePath();
  }
  static void Point(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  }
  QString userFolder_;
};

}  // namespace

bool OpenCommonDialog(CommonDialog& unit) {
  if (unit.kind() != CommonDialog::kOpenFile && unit.kind() != CommonDialog::kSaveFile) return false;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  const bool save = unit.kind() == CommonDialog::kSaveFile;

  QString chosen;
  {
    const ToolkitSettingsAside aside;
    FileDialog dialog(QApplication::activeWindow());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(DisplayText(unit.title()));
    const QStringList filters = NameFilters(unit.filter());
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      dialog.selectNameFilter(filters.first());
    }
    dialog.setDefaultSuffix(DisplayText(unit.defaultExt()));
    dialog.setDirectory(StartFolder(unit.initialDir()));
    dialog.selectFile(DisplayText(unit.fileName()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
  }
  unit.setFileName(FromDisplay(QDir::toNativeSeparators(chosen)));
  LastFolder() = QFileInfo(chosen).absolutePath();
  return true;
}

}  // namespace units
