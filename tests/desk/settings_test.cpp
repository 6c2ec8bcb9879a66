/*
 * Checks how the desk arrives at its settings: built-in values, a configuration file laid over
 * them, and the choice of which file to read. The file tests write raw UTF-8 bytes into a
 * temporary folder of their own, hand the path to LoadConfig and judge the ok flag, the error text
 * and the settings together. A rejected file must leave the settings empty, not built-in or half
 * filled. Loaded text is compared in GBK, often as hex. The path test calls ConfigPath alone, with
 * the environment swapped for each case.
 */
#include "desk/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Hex;

class ConfigFile : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, which
    // then holds the folder's real name.
    std::string pattern = (fs::path(testing::TempDir()) / "quovra-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps CR LF, BOM and broken bytes exactly as given. The temporary stream closes at
  // the end of its statement, so the file is complete before the path is returned. A second call
  // with the same name replaces the first file.
  std::string Write(const std::string& bytes, const std::string& name = "quovra.ini") {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

TEST(BuiltInSettings, HoldTheDesksOwnValuesAndNoSecrets) {
  desk::DeskSettings s = desk::BuiltInSettings();
  EXPECT_EQ(s.serverPort, "3333");
  EXPECT_EQ(s.serverUser, "zuk_root_rqn");
  EXPECT_EQ(s.serverPassword, "");
  EXPECT_EQ(s.serverHost, "");
  EXPECT_EQ(s.webHost, "");
  EXPECT_TRUE(s.footerLines.empty());
  // Spelled out as bytes, so the expectation does not lean on the _gbk conversion.
  EXPECT_EQ(Hex(s.windowTitle), "51 75 6F 76 72 61 20 56 31 2E 39 CD F8 C2 E7 B0 E6 20 5B 54 61 72 6E 65 6C 5D");
  // 欢迎使用[Quovra] V1.9网络版 电话 传真 http://
  EXPECT_EQ(Hex(s.statusText),
            "BB B6 D3 AD CA B9 D3 C3 5B 51 75 6F 76 72 61 5D 20 56 31 2E 39 CD F8 C2 E7 B0 E6 20 B5 E7 "
            "BB B0 20 B4 AB D5 E6 20 68 74 74 70 3A 2F 2F");
}

TEST(WelcomeLine, PutsTheShopsNumbersAndHostInPlace) {
  EXPECT_EQ(desk::WelcomeLine("010-1", "010-2", "shop.test"),
            "欢迎使用[Quovra] V1.9网络版 电话010-1 传真010-2 http://shop.test"_gbk);
}

TEST_F(ConfigFile, MissingFileAtTheDefaultPlaceGivesTheBuiltInValues) {
  for (const std::string& path : {(dir_ / "absent.ini").string(), std::string()}) {  // no home folder: no place
    desk::ConfigResult r = desk::LoadConfig(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.settings.windowTitle, desk::BuiltInSettings().windowTitle);
    EXPECT_EQ(r.settings.statusText, desk::BuiltInSettings().statusText);
    EXPECT_EQ(r.settings.serverPort, "3333");
  }
}

TEST_F(ConfigFile, MissingFileTheUserNamedStopsTheDeskNamingIt) {
  const std::string path = (dir_ / "absent.ini").string();
  // The second argument marks the path as one the user asked for; without it the same missing file
  // gives the built-in values.
  desk::ConfigResult r = desk::LoadConfig(path, true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, path + ": no such configuration file (named by --config)");
  EXPECT_EQ(r.settings.serverPort, "");  // not the built-ins either

  // Named and there, it reads as any other.
  r = desk::LoadConfig(Write("[server]\nport = 3307\n"), true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.settings.serverPort, "3307");
}

TEST_F(ConfigFile, FullFileSetsEveryField) {
  // BOM, CR LF, comments of both kinds, blanks around keys, quoted values.
  std::string path = Write(
      "\xEF\xBB\xBF# shop install\r\n"
      "[server]\r\n"
      "  host =  db.shop.test  \r\n"
      "port=3307\r\n"
      "user = reader\r\n"
      "password = \" p#ss; w=rd \"\r\n"
      "\r\n"
      "; the desk\r\n"
      "[ desk ]\r\n"
      "web_host = www.shop.test\r\n"
      "window_title = 报价 V2\r\n"
      "[shop]\r\n"
      "telephone = 010-12345678\r\n"
      "fax = 010-87654321\r\n"
      "[footer]\r\n"
      "line = 示例电脑有限公司\r\n"
      "line =\r\n"
      "line = \"  地址：示例路1号\"\r\n");
  desk::ConfigResult r = desk::LoadConfig(path);
  ASSERT_TRUE(r.ok) << r.error;
  const desk::DeskSettings& s = r.settings;
  EXPECT_EQ(s.serverHost, "db.shop.test");
  EXPECT_EQ(s.serverPort, "3307");
  EXPECT_EQ(s.serverUser, "reader");
  // Quotes keep the blanks at both ends, and '#', ';' and '=' inside them are ordinary characters.
  // The unquoted host above loses its outer blanks.
  EXPECT_EQ(s.serverPassword, " p#ss; w=rd ");
  EXPECT_EQ(s.webHost, "www.shop.test");
  EXPECT_EQ(Hex(s.windowTitle), Hex("报价 V2"_gbk));
  // The file sets no status_text, so the line is composed from web_host, telephone and fax,
  // although they stand in different sections.
  EXPECT_EQ(s.statusText, "欢迎使用[Quovra] V1.9网络版 电话010-12345678 传真010-87654321 http://www.shop.test"_gbk);
  // Unlike other keys, 'line' may repeat: each one appends a footer line, and an empty value keeps
  // its place as a blank line.
  ASSERT_EQ(s.footerLines.size(), 3u);
  EXPECT_EQ(Hex(s.footerLines[0]), "CA BE C0 FD B5 E7 C4 D4 D3 D0 CF DE B9 AB CB BE");
  EXPECT_EQ(s.footerLines[1], "");
  EXPECT_EQ(s.footerLines[2], "  地址：示例路1号"_gbk);
}

TEST_F(ConfigFile, StatusTextReplacesTheWholeWelcomeLine) {
  struct Case {
    const char* file;
    Text expected;
  };
  // A status_text that is present wins even when empty; only its absence brings the composed line.
  // A telephone given beside it has no effect.
  const Case cases[] = {
      {"[desk]\nstatus_text = 本店欢迎您\n[shop]\ntelephone = 1\n", "本店欢迎您"_gbk},
      {"[desk]\nstatus_text =\n", ""},
      {"[desk]\nweb_host = h.test\n", "欢迎使用[Quovra] V1.9网络版 电话 传真 http://h.test"_gbk},
      {"", desk::BuiltInSettings().statusText},
  };
  for (const Case& c : cases) {
    desk::ConfigResult r = desk::LoadConfig(Write(c.file));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Hex(r.settings.statusText), Hex(c.expected)) << c.file;
  }
}

TEST_F(ConfigFile, AFaultRejectsTheWholeFileNamingFileAndLine) {
  struct Case {
    std::string file;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"[server]\nhost = a\nthis is not a setting\n", 3, "expected 'key = value' or '[section]'"},
      {"[server]\r\nhost = a\r\n\r\n\r\n\r\n\r\npasword = x\r\n", 7, "unknown key 'pasword' in [server]"},
      {"[server]\nhost = a\n[database]\n", 3, "unknown section [database]"},
      {"host = a\n", 1, "key 'host' outside a section"},
      {"[server]\nport = 1\n[desk]\n[server]\nport = 2\n", 5, "duplicate key 'port' in [server]"},
      {"[server]\nhost = a\n[desk]\nwindow_title = \xB1\xA8\xBC\xDB\n", 4, "not UTF-8"},
      {"[desk]\nwindow_title = \xC0\xAF\n", 2, "not UTF-8"},        // overlong '/'
      {"[desk]\nwindow_title = \xED\xA0\x80\n", 2, "not UTF-8"},    // a surrogate
      {"[desk]\nwindow_title = \xE6\x8A\n", 2, "not UTF-8"},        // cut short
      {"[desk]\nwindow_title = a\x01z\n", 2, "control character"},
      {"[desk]\nwindow_title = a\rz\n", 2, "control character"},
      {"[desk]\nwindow_title = \"open\n", 2, "unterminated quoted value of 'window_title'"},
      {"[desk\n", 1, "section header without ']'"},
      {"[shop]\n = 1\n", 2, "missing key before '='"},
      {"\xEF\xBB\xBF[shop]\nfax = 1\nfax = 2", 3, "duplicate key 'fax' in [shop]"},
  };
  for (const Case& c : cases) {
    std::string path = Write(c.file);
    desk::ConfigResult r = desk::LoadConfig(path);
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(r.ok);
    // rfind with start 0 can match only at the very beginning, so this is a starts-with test.
    EXPECT_EQ(r.error.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // Never half the settings: nothing of the lines before the fault.
    EXPECT_EQ(r.settings.serverHost, "");
    // In the duplicate-port case "1" was already read before the fault, and the built-in port is
    // 3333; an empty value rules out both.
    EXPECT_EQ(r.settings.serverPort, "");
  }
}

TEST_F(ConfigFile, NoMessageShowsThePassword) {
  // The literals are split after \x02 and \xFF because a hex escape would otherwise swallow the
  // following 'c'. The last case has no key at all, so even an unrecognised line must not be
  // quoted.
  const std::pair<std::string, int> cases[] = {
      {"[server]\npassword = \"s3cret\n", 2},
      {"[server]\npassword = s3cret\npassword = s3cret\n", 3},
      {"[server]\npassword = s3\x02" "cret\n", 2},
      {"[server]\npassword = s3\xFF" "cret\n", 2},
      {"[server]\ns3cret\n", 2},
  };
  for (const auto& [c, line] : cases) {
    std::string path = Write(c);
    desk::ConfigResult r = desk::LoadConfig(path);
    EXPECT_FALSE(r.ok);
    // Fatal, because the next search relies on the message starting with the path.
    ASSERT_EQ(r.error.rfind(path + ":" + std::to_string(line) + ": ", 0), 0u) << r.error;
    // The search starts after the path, whose random folder name could itself contain "s3". Two
    // characters are enough to catch a value quoted only up to its bad byte.
    EXPECT_EQ(r.error.find("s3", path.size()), std::string::npos) << r.error;
  }
}

TEST_F(ConfigFile, AFileThatCannotBeReadIsAnError) {
  // A directory exists but cannot be read as a file, even by root, whom permission bits would not
  // stop. Unlike a missing file, it is an error without being named by the user.
  fs::create_directory(dir_ / "dir.ini");
  desk::ConfigResult r = desk::LoadConfig((dir_ / "dir.ini").string());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find((dir_ / "dir.ini").string()), std::string::npos) << r.error;

  r = desk::LoadConfig("", true);  // --config without its file name
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("--config"), std::string::npos) << r.error;
}

TEST_F(ConfigFile, TheExampleFileDocumentsEveryKeyItTakes) {
  // Uncommenting every example setting must give a file the desk accepts.
  std::ifstream in(std::string(QUOVRA_SOURCE_DIR) + "/config/quovra.ini.example", std::ios::binary);
  ASSERT_TRUE(in);
  // Must match the whole line, so prose comments and section headers pass through unchanged, while
  // "# port = 1" becomes "port = 1" under its own section.
  const std::regex setting("# ([a-z_]+ = .*)");
  std::string text, line;
  while (std::getline(in, line)) {
    std::smatch m;
    text += (std::regex_match(line, m, setting) ? m[1].str() : line) + "\n";
  }
  desk::ConfigResult r = desk::LoadConfig(Write(text));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.settings.serverPassword, "change me");
  EXPECT_EQ(r.settings.webHost, "www.example.com");
  EXPECT_EQ(r.settings.statusText, "欢迎使用本店报价系统"_gbk);
  EXPECT_EQ(r.settings.footerLines.size(), 5u);
}

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  // The old value is copied before the change, since getenv's pointer may not survive setenv. A
  // null value unsets the variable, which differs from setting it to "". Only the name's pointer
  // is kept, so the name must outlive the object.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // An empty optional means the variable did not exist before, so it is removed again rather than
  // left as "".
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ConfigPath, CommandLineThenXdgConfigHomeThenHome) {
  struct Case {
    std::vector<std::string> args;
    const char* xdg;
    const char* home;
    std::string expected;
    bool named;
  };
  // The last --config wins, and an empty or relative XDG_CONFIG_HOME is passed over for HOME. A
  // --config without a file name still counts as named, with an empty path, and does not fall back
  // to the environment.
  const Case cases[] = {
      {{"--config", "/etc/q.ini"}, "/x", "/h", "/etc/q.ini", true},
      {{"-style", "fusion", "--config=rel/q.ini"}, "/x", "/h", "rel/q.ini", true},
      {{"--config", "/a.ini", "--config=/b.ini"}, nullptr, "/h", "/b.ini", true},
      {{}, "/x", "/h", "/x/quovra/quovra.ini", false},
      {{}, "", "/h", "/h/.config/quovra/quovra.ini", false},
      {{}, nullptr, "/h", "/h/.config/quovra/quovra.ini", false},
      {{}, "relative", "/h", "/h/.config/quovra/quovra.ini", false},
      {{"--config"}, "/x", "/h", "", true},
      {{"--config="}, "/x", "/h", "", true},
  };
  for (const Case& c : cases) {
    // Both objects die at the end of each round, so every case starts from the process's own
    // environment.
    EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    std::vector<std::string> storage = {"quovra"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // Pointers are taken only once storage is complete; growing it later could move the strings
    // and leave them dangling.
    for (auto& a : storage) argv.push_back(a.data());
    // As in a real main, argv ends with a null pointer that the count leaves out.
    argv.push_back(nullptr);
    const desk::ConfigLocation where = desk::ConfigPath(static_cast<int>(storage.size()), argv.data());
    EXPECT_EQ(where.path, c.expected) << (c.args.empty() ? "(no args)" : c.args.back());
    EXPECT_EQ(where.named, c.named) << (c.args.empty() ? "(no args)" : c.args.back());
  }
}

}  // namespace
