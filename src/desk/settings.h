#pragma once
// DeskSettings and the installation's configuration file.
#include <string>
#include <vector>

#include "platform/text.h"

namespace desk {

struct DeskSettings {
  Text serverHost;                 // 服务器地址框
  Text serverPort;                 // 服务器端口框, "3333"
  Text serverUser;                 // 服务器帐号框, "zuk_root_rqn"
  Text serverPassword;             // 服务器密码框, never built in
  Text windowTitle;                // 软件标题框, "Quovra V1.9网络版 [Tarnel]"
  Text statusText;                 // 状态条信息框, the welcome line
  Text webHost;                    // pictures, pages, start addresses
  std::vector<Text> footerLines;   // the saved quotation's footer
};

// The built-in values (no password, no host, no shop details).
DeskSettings BuiltInSettings();

// The welcome line: "欢迎使用[Quovra] V1.9网络版 电话<tel> 传真<fax> http://<webHost>".
Text WelcomeLine(const Text& telephone, const Text& fax, const Text& webHost);

struct ConfigResult {
  bool ok = false;
  DeskSettings settings;
  std::string error;  // UTF-8; names the file and the line
};

// Reads the configuration at `path`. A missing file gives the built-in
// values at the default place, and an error naming it when the user named
// it (`named`); a malformed file, an unknown key or bytes that are not UTF-8
// give ok = false and a message, never half the settings.
ConfigResult LoadConfig(const std::string& path, bool named = false);

struct ConfigLocation {
  std::string path;
  bool named = false;  // given by --config
};

// --config FILE if given, else $XDG_CONFIG_HOME/quovra/quovra.ini, else
// ~/.config/quovra/quovra.ini. A relative XDG_CONFIG_HOME is ignored, as the
// base directory rules say. "--config" without a file name gives the empty
// named path, which LoadConfig answers with an error rather than the
// built-ins; without a home folder there is no default place (the empty path
// not named: the built-ins).
ConfigLocation ConfigPath(int argc, char** argv);

}  // namespace desk
