// The common dialog unit: Qt's own save dialog driven as a person would, with
// the unit's properties and standing options.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/units/units.h"
#include "support/files.h"
#include "support/modal.h"
#include "support/test_support.h"

namespace {

using testsupport::ModalScript;
using testsupport::TempFolder;

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// The unit as the save handlers set it.
void SetUpForSaving(units::CommonDialog& d) {
  d.setKind(units::CommonDialog::kSaveFile);
  d.setTitle("请选择保存位置及路径"_gbk);
  d.setFilter("文本文件(*.txt)|*txt|所有文件(*.*)|*.*"_gbk);
  d.setDefaultExt("txt");
  d.setInitialDir("取运行目录（）"_gbk);
  d.setFileName("电脑配置单"_gbk);
}

// The names of the files a person can pick in the dialog's list, once it has
// read the folder.
QStringList Listed(QFileDialog& d, int expected) {
  auto* list = d.findChild<QListView*>(QStringLiteral("listView"));
  QStringList names;
  testsupport::PumpUntil(
      [&] {
        names.clear();
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r) {
          const QModelIndex i = list->model()->index(r, 0, root);
          if (list->model()->flags(i) & Qt::ItemIsEnabled) names << i.data().toString();
        }
        names.sort();
        return names.size() == expected;
      },
      std::chrono::seconds(5));
  return names;
}

class CommonDialogTest : public testing::Test {
 protected:
  CommonDialogTest() : dialog("通用对话框1") { SetUpForSaving(dialog); }
  units::CommonDialog dialog;
  TempFolder folder;
};

TEST_F(CommonDialogTest, ShowsItsPropertiesAndGivesTheTypedNameWithTheDefaultExtension) {
  struct {
    QString title, proposed, shownFilter;
    QStringList filters;
    bool modal = false, ownDialog = false;
  } seen;
  ModalScript script;
  script.onFileDialog([&](QFileDialog& d) {
    seen = {d.windowTitle(), testsupport::ProposedName(d), testsupport::ShownFilter(d), testsupport::FilterChoices(d),
            d.windowModality() == Qt::ApplicationModal, d.testOption(QFileDialog::DontUseNativeDialog)};
    testsupport::TypeFileName(d, Q(folder / "报价"));
    testsupport::PressAccept(d);
  });
  ASSERT_TRUE(units::OpenCommonDialog(dialog));
  EXPECT_TRUE(script.done());
  EXPECT_EQ(seen.title, "请选择保存位置及路径");
  EXPECT_EQ(seen.proposed, "电脑配置单");
  EXPECT_EQ(seen.filters, (QStringList{"文本文件(*.txt)", "所有文件(*.*)"}));
  EXPECT_EQ(seen.shownFilter, "文本文件(*.txt)");
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.ownDialog);
  EXPECT_EQ(dialog.fileName(), text::FromUtf8(folder / "报价.txt"));
  // A name that has an extension keeps it.
  script.onFileDialog([&](QFileDialog& d) {
    testsupport::TypeFileName(d, Q(folder / "报价.doc"));
    testsupport::PressAccept(d);
  });
  ASSERT_TRUE(units::OpenCommonDialog(dialog));
  EXPECT_EQ(dialog.fileName(), text::FromUtf8(folder / "报价.doc"));
  EXPECT_TRUE(script.unexpected().empty());
}

// "*txt" lists every name ending in txt, without a dot too; "*.*" every file.
TEST_F(CommonDialogTest, FilterPatternsAreTheUnitsNotTheDescriptions) {
  for (const char* name : {"a.txt", "b.TXT", "notestxt", "c.dat", "plain"}) testsupport::WriteFile(folder / name, "x");
  dialog.setInitialDir(text::FromUtf8(folder.path()));
  QStringList text, all;
  ModalScript script;
  script.onFileDialog([&](QFileDialog& d) {
    text = Listed(d, 3);
    testsupport::ChooseFilter(d, "所有文件(*.*)");
    all = Listed(d, 5);
    testsupport::PressCancel(d);
  });
  EXPECT_FALSE(units::OpenCommonDialog(dialog));
  EXPECT_EQ(text, (QStringList{"a.txt", "b.TXT", "notestxt"}));
  EXPECT_EQ(all, (QStringList{"a.txt", "b.TXT", "c.dat", "notestxt", "plain"}));
}

// Where the dialog opens: a folder InitialDir names when it exists; else the
// folder of the last confirmed dialog of this run; else the documents
// folder; else home.
TEST_F(CommonDialogTest, OpensInTheLastConfirmedFolderElseDocumentsElseHome) {
  TempFolder config;
  const std::string documents = folder / "文档";
  testsupport::WriteFile(config / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::optional<std::string> keptConfig = oldConfig ? std::optional<std::string>(oldConfig) : std::nullopt;
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

  QString openedIn;
  const auto openAndCancel = [&] {
    ModalScript script;
    script.onFileDialog([&](QFileDialog& d) {
      openedIn = d.directory().absolutePath();
      testsupport::PressCancel(d);
    });
    EXPECT_FALSE(units::OpenCommonDialog(dialog));
  };
  openAndCancel();  // the documents folder does not exist yet
  EXPECT_EQ(openedIn, QDir::homePath());
  ASSERT_EQ(mkdir(documents.c_str(), 0755), 0);
  openAndCancel();
  EXPECT_EQ(openedIn, Q(documents));

  const std::string chosen = folder / "客户";
  ASSERT_EQ(mkdir(chosen.c_str(), 0755), 0);
  {
    ModalScript script;
    script.onFileDialog([&](QFileDialog& d) {
      testsupport::TypeFileName(d, Q(chosen + "/a"));
      testsupport::PressAccept(d);
    });
    ASSERT_TRUE(units::OpenCommonDialog(dialog));
  }
  dialog.setFileName("电脑配置单"_gbk);
  openAndCancel();
  EXPECT_EQ(openedIn, Q(chosen));
  dialog.setInitialDir(text::FromUtf8(documents));
  openAndCancel();
  EXPECT_EQ(openedIn, Q(documents));

  if (keptConfig) setenv("XDG_CONFIG_HOME", keptConfig->c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

TEST_F(CommonDialogTest, ReplacesAnExistingFileOnlyAfterTheUserConfirms) {
  testsupport::WriteFile(folder / "电脑配置单.txt", "old");
  dialog.setInitialDir(text::FromUtf8(folder.path()));
  std::string question;
  ModalScript script;
  script.onFileDialog([&](QFileDialog& d) { testsupport::PressAccept(d); })  // the proposed name, with .txt
      .onMessageBox([&](QMessageBox& box) {
        question = box.text().toStdString();
        testsupport::Press(box, QMessageBox::No);
      })
      .onFileDialog([&](QFileDialog& d) { testsupport::PressAccept(d); })  // the same dialog, still open
      .onMessageBox([&](QMessageBox& box) { testsupport::Press(box, QMessageBox::Yes); });
  ASSERT_TRUE(units::OpenCommonDialog(dialog));
  EXPECT_TRUE(script.done());
  EXPECT_NE(question.find("电脑配置单.txt"), std::string::npos) << question;
  EXPECT_EQ(dialog.fileName(), text::FromUtf8(folder / "电脑配置单.txt"));
  EXPECT_EQ(testsupport::ReadFile(folder / "电脑配置单.txt"), "old");  // choosing writes nothing
}

// Only a path in an existing folder is taken; cancelling or closing the
// dialog answers false and leaves FileName as it was.
TEST_F(CommonDialogTest, TakesNoPathInAMissingFolderAndCancelChangesNothing) {
  std::string warning;
  ModalScript script;
  script
      .onFileDialog([&](QFileDialog& d) {
        testsupport::TypeFileName(d, Q(folder / "missing/a.txt"));
        testsupport::PressAccept(d);
      })
      .onMessageBox([&](QMessageBox& box) {
        warning = box.text().toStdString();
        testsupport::Press(box, QMessageBox::Ok);
      })
      .onFileDialog([&](QFileDialog& d) { testsupport::PressCancel(d); });
  EXPECT_FALSE(units::OpenCommonDialog(dialog));
  EXPECT_TRUE(script.done());
  EXPECT_NE(warning.find(folder / "missing"), std::string::npos) << warning;
  EXPECT_EQ(dialog.fileName(), "电脑配置单"_gbk);

  ModalScript closing;
  closing.onFileDialog([&](QFileDialog& d) { d.close(); });  // the close box
  EXPECT_FALSE(units::OpenCommonDialog(dialog));
  EXPECT_EQ(dialog.fileName(), "电脑配置单"_gbk);
  EXPECT_EQ(testsupport::Names(folder.path()), std::vector<std::string>{});

  dialog.setKind(2);  // a kind the unit does not show
  EXPECT_FALSE(units::OpenCommonDialog(dialog));
}

// Qt's dialog records the folders it visits in the user's toolkit settings,
// which every Qt program shares; none of the desk's is left there, and the
// settings are where they were for the rest of the program.
TEST_F(CommonDialogTest, LeavesNoFolderInTheToolkitsSettings) {
  const QString file = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  const auto before = testsupport::ReadFile(file.toStdString());
  dialog.setInitialDir(text::FromUtf8(folder.path()));
  ModalScript script;
  script.onFileDialog([&](QFileDialog& d) {
    testsupport::TypeFileName(d, Q(folder / "a"));
    testsupport::PressAccept(d);
  });
  ASSERT_TRUE(units::OpenCommonDialog(dialog));
  // Other test processes may use the dialog meanwhile: only this folder counts.
  const auto after = testsupport::ReadFile(file.toStdString());
  if (after) {
    EXPECT_EQ(after->find(folder.path()), std::string::npos) << *after;
  }
  if (!before) {
    EXPECT_FALSE(after.has_value() && after->empty()) << "an empty settings file was left";
  }
  EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName(), file);
}

}  // namespace
