#pragma once
// Settings for a main window whose catalogue and web host are ports of
// 127.0.0.1 where nothing listens, so loads fail at once and web views stay
// quiet. Free of GoogleTest, so the benchmarks use it too.
#include "desk/settings.h"

namespace uitest {

inline desk::DeskSettings QuietSettings() {
  desk::DeskSettings s = desk::BuiltInSettings();
  s.serverHost = "127.0.0.1";
  s.serverPort = "1";
  s.serverPassword = "pw-for-tests";
  s.webHost = "127.0.0.1:1";
  s.statusText = desk::WelcomeLine("0571-88886666", "0571-88887777", s.webHost);
  return s;
}

}  // namespace uitest
