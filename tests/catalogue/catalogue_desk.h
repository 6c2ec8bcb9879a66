#pragma once
// A desk on the test catalogue, a window for a load of one's own, and what
// the server sees of the loads. Header only.
#include <cstdlib>
#include <memory>
#include <string>

#include "catalogue/catalogue_env.h"
#include "catalogue/load.h"
#include "desk/settings.h"
#include "platform/db.h"
#include "platform/template.h"
#include "platform/units/units.h"
#include "ui/quiet_settings.h"

namespace catalogue_desk {

// QuietSettings with the catalogue server of this test run.
inline desk::DeskSettings CatalogueSettings() {
  const testsupport::CatalogueEnv& env = testsupport::TestCatalogueEnv();
  desk::DeskSettings s = uitest::QuietSettings();
  s.serverHost = env.host;
  s.serverPort = std::to_string(env.port);
  s.serverUser = env.user;
  s.serverPassword = env.password;
  return s;
}

// A window of one two-column list and the four settings boxes, the boxes
// set to the test catalogue: all that the common load procedure needs.
struct LoadWindow {
  std::unique_ptr<ui::Window> window;
  units::ListView* list = nullptr;
  catalogue::SettingsBoxes boxes;
};

inline LoadWindow BuildLoadWindow() {
  const testsupport::CatalogueEnv& env = testsupport::TestCatalogueEnv();
  ui::WindowTemplate t;
  t.name = "试验";
  t.outerWidth = 400;
  t.outerHeight = 300;
  t.units.push_back({.name = "列表",
                     .kind = ui::UnitKind::ListView,
                     .place = {0, 0, 300, 200},
                     .look = ui::Look::List,
                     .columns = {{"甲", 80}, {"乙", 80}}});
  for (const char* name : {"端口", "地址", "帐号", "密码"})
    t.units.push_back({.name = name, .kind = ui::UnitKind::EditBox, .place = {0, 210, 100, 20}});
  LoadWindow w;
  w.window = ui::BuildWindow(t, {}, "");
  w.list = &w.window->list("列表");
  w.boxes = {&w.window->edit("端口"), &w.window->edit("地址"), &w.window->edit("帐号"), &w.window->edit("密码")};
  w.boxes.port->setContent(std::to_string(env.port));
  w.boxes.host->setContent(env.host);
  w.boxes.user->setContent(env.user);
  w.boxes.password->setContent(env.password);
  return w;
}

// The connections of the desk's account that the server holds open, not
// counting the one that asks; -1 when the server cannot be asked. The
// account sees its own connections only, which are the loads' (the
// catalogue tests never run side by side).
inline int OpenLoadConnections() {
  const testsupport::CatalogueEnv& env = testsupport::TestCatalogueEnv();
  const DbConnectionOwner c(DbConnect(env.host, env.user, env.password, "zuk_k", env.port));
  if (!c || !DbExecute(c.get(), "select count(*) as n from information_schema.processlist")) return -1;
  const DbResultOwner r(DbStoreResult(c.get()));
  DbFirstRow(r.get());
  Text n;
  if (!DbReadField(r.get(), "n", n)) return -1;
  return std::atoi(n.c_str()) - 1;
}

}  // namespace catalogue_desk
