// The configuration file: UTF-8 text in INI form, meant to be edited by hand.
// config/quovra.ini.example shows every key.
//
//   [server]   host, port, user, password      the catalogue connection
//   [desk]     web_host                        host of pictures and pages
//              window_title                    replaces "Quovra V1.9网络版 [Tarnel]"
//              status_text                     replaces the whole welcome line
//   [shop]     telephone, fax                  fill the welcome line when
//                                              status_text is absent
//   [footer]   line                            repeatable: one footer line of
//                                              the saved quotation each, in order
//
// Lines: "[section]", "key = value", blank, or a comment starting with '#' or
// ';' (whole lines only: a '#' inside a value belongs to the value, as in a
// password). White space around keys and values is dropped; a value written
// as "..." keeps its blanks and is taken literally between the outer quotes.
// An empty value is a value (window_title = gives an empty title).
//
// Strict on purpose, so a typing mistake never passes for a setting: a key
// outside a section, an unknown section or key, a line that is neither, a
// key given twice (line excepted), an unterminated quote, a control character
// or bytes that are not UTF-8 reject the whole file with "path:line: what".
// A UTF-8 byte order mark and CR LF line ends are accepted. Messages name
// keys, never values, so the password cannot reach a message.
#include "desk/settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

namespace desk {

namespace {

constexpr std::uintmax_t kMaxConfigBytes = 1 << 20;

// Where each key of the file goes. Keys of [shop] only feed the welcome line.
struct Parsed {
  DeskSettings s = BuiltInSettings();
  Text telephone, fax;
  std::optional<Text> statusText;
};

enum class Key { Host, Port, User, Password, WebHost, WindowTitle, StatusText, Telephone, Fax, FooterLine };

struct KeySpec {
  std::string_view section, key;
  Key id;
};

constexpr KeySpec kKeys[] = {
    {"server", "host", Key::Host},
    {"server", "port", Key::Port},
    {"server", "user", Key::User},
    {"server", "password", Key::Password},
    {"desk", "web_host", Key::WebHost},
    {"desk", "window_title", Key::WindowTitle},
    {"desk", "status_text", Key::StatusText},
    {"shop", "telephone", Key::Telephone},
    {"shop", "fax", Key::Fax},
    {"footer", "line", Key::FooterLine},
};

bool KnownSection(std::string_view name) {
  for (const auto& k : kKeys)
    if (k.section == name) return true;
  return false;
}

const KeySpec* FindKey(std::string_view section, std::string_view key) {
  for (const auto& k : kKeys)
    if (k.section == section && k.key == key) return &k;
  return nullptr;
}

std::string_view Trim(std::string_view s) {
  const char* blanks = " \t";
  std::size_t b = s.find_first_not_of(blanks);
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(blanks);
  return s.substr(b, e - b + 1);
}

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none
// (overlong forms, surrogates and code points above U+10FFFF included).
std::size_t Utf8Sequence(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(s[k]); };
  unsigned c = at(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  return n;
}

// Names taken from the file are shown in messages; keep them short.
std::string Shown(std::string_view name) {
  constexpr std::size_t kMax = 40;
  if (name.size() <= kMax) return std::string(name);
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
  return std::string(name.substr(0, cut)) + "...";
}

class Parser {
 public:
  explicit Parser(const std::string& path) : path_(path) {}

  // Fills `out`, or answers the message of the first fault.
  std::optional<std::string> Run(std::string_view file, Parsed& out) {
    if (file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
    int number = 0;
    for (std::size_t pos = 0; pos < file.size();) {
      ++number;
      std::size_t nl = file.find('\n', pos);
      std::size_t end = nl == std::string_view::npos ? file.size() : nl;
      std::string_view line = file.substr(pos, end - pos);
      pos = nl == std::string_view::npos ? file.size() : nl + 1;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (auto fault = Line(line, out)) return At(number, *fault);
    }
    return std::nullopt;
  }

 private:
  std::string At(int number, const std::string& what) const {
    return path_ + ":" + std::to_string(number) + ": " + what;
  }

  std::optional<std::string> Line(std::string_view line, Parsed& out) {
    for (std::size_t i = 0; i < line.size();) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if ((c < 0x20 && c != '\t') || c == 0x7F) return "control character (byte " + std::to_string(i + 1) + ")";
      std::size_t n = Utf8Sequence(line, i);
      if (n == 0) return "bytes that are not UTF-8 (byte " + std::to_string(i + 1) + ")";
      i += n;
    }
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == '#' || t.front() == ';') return std::nullopt;

    if (t.front() == '[') {
      if (t.back() != ']') return std::string("section header without ']'");
      std::string_view name = Trim(t.substr(1, t.size() - 2));
      if (!KnownSection(name)) return "unknown section [" + Shown(name) + "]";
      section_ = std::string(name);
      return std::nullopt;
    }

    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return std::string("expected 'key = value' or '[section]'");
    std::string_view key = Trim(t.substr(0, eq));
    std::string_view value = Trim(t.substr(eq + 1));
    if (key.empty()) return std::string("missing key before '='");
    if (section_.empty()) return "key '" + Shown(key) + "' outside a section";
    const KeySpec* spec = FindKey(section_, key);
    if (!spec) return "unknown key '" + Shown(key) + "' in [" + section_ + "]";
    if (spec->id != Key::FooterLine && !seen_.insert(spec->id).second)
      return "duplicate key '" + std::string(spec->key) + "' in [" + section_ + "]";
    if (!value.empty() && value.front() == '"') {
      if (value.size() < 2 || value.back() != '"')
        return "unterminated quoted value of '" + std::string(spec->key) + "'";
      value = value.substr(1, value.size() - 2);
    }
    Store(spec->id, text::FromUtf8(value), out);
    return std::nullopt;
  }

  static void Store(Key id, Text v, Parsed& out) {
    DeskSettings& s = out.s;
    switch (id) {
      case Key::Host: s.serverHost = std::move(v); break;
      case Key::Port: s.serverPort = std::move(v); break;
      case Key::User: s.serverUser = std::move(v); break;
      case Key::Password: s.serverPassword = std::move(v); break;
      case Key::WebHost: s.webHost = std::move(v); break;
      case Key::WindowTitle: s.windowTitle = std::move(v); break;
      case Key::StatusText: out.statusText = std::move(v); break;
      case Key::Telephone: out.telephone = std::move(v); break;
      case Key::Fax: out.fax = std::move(v); break;
      case Key::FooterLine: s.footerLines.push_back(std::move(v)); break;
    }
  }

  const std::string& path_;
  std::string section_;
  std::set<Key> seen_;
};

ConfigResult Failed(std::string message) {
  ConfigResult r;
  r.ok = false;
  r.error = std::move(message);
  return r;
}

}  // namespace

Text WelcomeLine(const Text& telephone, const Text& fax, const Text& webHost) {
  return "欢迎使用[Quovra] V1.9网络版"_gbk + " 电话"_gbk + telephone + " 传真"_gbk + fax + " http://" + webHost;
}

DeskSettings BuiltInSettings() {
  DeskSettings s;
  s.serverPort = "3333";
  s.serverUser = "zuk_root_rqn";
  s.windowTitle = "Quovra V1.9网络版 [Tarnel]"_gbk;
  s.statusText = WelcomeLine({}, {}, {});
  return s;
}

ConfigResult LoadConfig(const std::string& path, bool named) {
  const auto builtIn = [] {
    ConfigResult r;
    r.ok = true;
    r.settings = BuiltInSettings();
    return r;
  };
  if (path.empty()) return named ? Failed("no configuration file name (--config needs one)") : builtIn();

  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    // A file the user named must be there; the default place may be empty.
    if (named) return Failed(path + ": no such configuration file (named by --config)");
    return builtIn();
  }
  if (ec) return Failed(path + ": cannot read: " + ec.message());
  if (st.type() != fs::file_type::regular) return Failed(path + ": not a regular file");
  std::uintmax_t size = fs::file_size(path, ec);
  if (!ec && size > kMaxConfigBytes) return Failed(path + ": larger than 1 MiB, not a configuration file");

  std::ifstream in(path, std::ios::binary);
  if (!in) return Failed(path + ": cannot open: " + std::strerror(errno));
  std::string bytes;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxConfigBytes) return Failed(path + ": larger than 1 MiB, not a configuration file");
  }
  if (in.bad()) return Failed(path + ": read error");

  Parsed parsed;
  if (auto fault = Parser(path).Run(bytes, parsed)) return Failed(std::move(*fault));
  ConfigResult r;
  r.ok = true;
  r.settings = std::move(parsed.s);
  r.settings.statusText =
      parsed.statusText ? std::move(*parsed.statusText) : WelcomeLine(parsed.telephone, parsed.fax, r.settings.webHost);
  return r;
}

ConfigLocation ConfigPath(int argc, char** argv) {
  // The last --config wins, as with most command lines.
  std::optional<std::string> given;
  for (int i = 1; i < argc && argv && argv[i]; ++i) {
    std::string_view a = argv[i];
    if (a == "--config") {
      given = (i + 1 < argc && argv[i + 1]) ? std::string(argv[++i]) : std::string();
    } else if (a.substr(0, 9) == "--config=") {
      given = std::string(a.substr(9));
    }
  }
  if (given) return {*given, true};  // empty: LoadConfig reports the missing name

  // XDG base directory rules: a relative path in the variable is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return {std::string(xdg) + "/quovra/quovra.ini"};
  const char* home = std::getenv("HOME");
  std::string base = home && home[0] ? home : "";
  if (base.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) base = pw->pw_dir;
  }
  if (base.empty()) return {};
  return {base + "/.config/quovra/quovra.ini"};
}

}  // namespace desk
