// Writing a whole file: the new content replaces the target only once it is
// all on the disk, so a failure keeps the earlier file and leaves nothing new.
#include "platform/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace {

using testsupport::ChildLimits;
using testsupport::Names;
using testsupport::ReadFile;
using testsupport::RunInChild;
using testsupport::TempFolder;
using testsupport::WriteFile;

const std::string kName = "电脑配置单.txt";  // UTF-8, as the file system holds it
const Text kContent = "1*620\t3年\t主  板：Zelmar\r\n"_gbk + std::string(60, '-');

Text Gbk(const std::string& utf8Path) { return text::FromUtf8(utf8Path); }

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(WriteWholeFile, MakesANewFileWithTheContent) {
  TempFolder folder;
  ASSERT_TRUE(WriteWholeFile(Gbk(folder / kName), kContent));
  EXPECT_EQ(ReadFile(folder / kName), kContent);
  EXPECT_EQ(testsupport::ModeOf(folder / kName), NewFileMode());
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{kName});
}

TEST(WriteWholeFile, ReplacesTheWholeFileKeepingItsPermissionBitsAndLinks) {
  TempFolder folder;
  WriteFile(folder / kName, std::string(10000, 'x'), 0640);
  ASSERT_TRUE(WriteWholeFile(Gbk(folder / kName), kContent));
  EXPECT_EQ(ReadFile(folder / kName), kContent);
  EXPECT_EQ(testsupport::ModeOf(folder / kName), 0640u);
  ASSERT_TRUE(WriteWholeFile(Gbk(folder / kName), "second"));  // saving again to the same path
  EXPECT_EQ(ReadFile(folder / kName), "second");

  // A link to the quotation stays a link; the file it names gets the content.
  ASSERT_EQ(symlink(kName.c_str(), (folder / "link.txt").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(Gbk(folder / "link.txt"), kContent));
  struct stat st {};
  ASSERT_EQ(lstat((folder / "link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(folder / kName), kContent);
  EXPECT_EQ(Names(folder.path()), (std::vector<std::string>{"link.txt", kName}));
}

// Only the file's own permission decides: a writable file in a folder that
// takes no new file is still saved, in place.
TEST(WriteWholeFile, WritesInPlaceWhereTheFolderTakesNoNewFile) {
  TempFolder folder;
  const std::string path = folder / kName;
  WriteFile(path, std::string(500, 'x'), 0666);
  const ino_t before = InodeOf(path);
  chmod(folder.path().c_str(), 0555);
  const auto ok = RunInChild([&] { return WriteWholeFile(Gbk(path), kContent); }, {.ordinaryUser = true});
  ASSERT_TRUE(ok.has_value());
  EXPECT_TRUE(*ok);
  EXPECT_EQ(ReadFile(path), kContent);
  EXPECT_EQ(InodeOf(path), before);
  EXPECT_EQ(Names(folder.path()), std::vector<std::string>{kName});
}

// After any failure the earlier file (if any) is as it was and no new file is
// left, temporary ones included.
TEST(WriteWholeFile, AFailureKeepsTheEarlierFileAndLeavesNothingNew) {
  const std::string earlier = "the customer's earlier quotation";
  const std::string large(4096, 'q');
  struct Case {
    const char* name;
    bool earlierFile;
    mode_t fileMode;
    mode_t folderMode;
    std::string target;  // inside the folder
    std::string content;
    ChildLimits limits;
  };
  const std::string tooLong(300, 'n');
  const Case cases[] = {
      {"full disk, new file", false, 0, 0755, kName, large, {.fileSize = 64}},
      {"full disk, replacing", true, 0644, 0755, kName, large, {.fileSize = 64}},
      {"full disk, in place", true, 0666, 0555, kName, large, {.fileSize = 64, .ordinaryUser = true}},
      {"read-only folder", false, 0, 0555, kName, kContent, {.ordinaryUser = true}},
      {"read-only file", true, 0444, 0777, kName, kContent, {.ordinaryUser = true}},
      {"a name too long to make", false, 0, 0755, tooLong, kContent, {}},
      {"a folder in the way", false, 0, 0755, "sub", kContent, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::vector<std::string> names;
    if (c.earlierFile) {
      WriteFile(folder / c.target, earlier, c.fileMode);
      names.push_back(c.target);
    }
    if (c.target == "sub") {
      ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
      names.push_back("sub");
    }
    chmod(folder.path().c_str(), c.folderMode);
    const std::string path = folder / c.target;
    const auto ok = RunInChild([&] { return WriteWholeFile(Gbk(path), c.content); }, c.limits);
    ASSERT_TRUE(ok.has_value()) << "the child could not take its limits";
    EXPECT_FALSE(*ok);
    EXPECT_EQ(Names(folder.path()), names);
    if (c.earlierFile) {
      EXPECT_EQ(ReadFile(path), earlier);
      EXPECT_EQ(testsupport::ModeOf(path), c.fileMode);
    }
  }
}

}  // namespace
