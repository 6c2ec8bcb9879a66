/*
 * Looks up the main window's units by their names and gathers the pointers in one MainUnits, so
 * handlers need no lookups of their own.
 */
#include "desk/main_units.h"

#include "platform/template.h"

namespace desk {

Text g_statusText;
Text g_windowTitle;
Text g_infoPageUrl;

MainUnits ResolveMainUnits(ui::Window& w) {
  // The pointers lead into `w`, so the result must not be used after that window is gone.
  MainUnits m;
  m.window = &w;
  m.categories = ResolveCategories(w);
  m.tabs = &w.tabs(kTabControlName);
  m.platformList = &w.list("平台列表框");
  m.platformDescription = &w.edit("平台说明框");
  m.motherboardHint = &w.label("主板标签1");
  m.cpuHint = &w.label("CPU标签");
  m.channelTotal = &w.edit("合计");
  m.retailTotal = &w.edit("合计1");
  m.profit = &w.edit("利润");
  m.channelCapitals = &w.label("金额大写");
  m.retailCapitals = &w.label("金额大写1");
  m.statusBar = &w.statusBar("状态条");
  m.saveDialog = &w.dialog("通用对话框1");
  m.statusTextBox = &w.edit("状态条信息框");
  m.serverHostBox = &w.edit("服务器地址框");
  m.serverUserBox = &w.edit("服务器帐号框");
  m.serverPasswordBox = &w.edit("服务器密码框");
  m.serverPortBox = &w.edit("服务器端口框");
  m.windowTitleBox = &w.edit("软件标题框");
  // infoWindow is still null here; its owner has to set it.
  return m;
}

}  // namespace desk
