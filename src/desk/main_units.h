#pragma once
// The main window's units that handlers address, resolved once by name when
// the window is built, and the three global texts of the run.
#include <array>

#include "desk/categories.h"
#include "platform/text.h"

namespace units {
class EditBox;
class Label;
class ListView;
class TabControl;
class StatusBar;
class CommonDialog;
}  // namespace units
namespace ui {
class Window;
class LoadableWindow;
}

namespace desk {

// The main window's tab control, whose pages the categories live on.
inline constexpr const char* kTabControlName = "光驱选择夹";

struct MainUnits {
  ui::Window* window = nullptr;
  std::array<PartCategory, kCategoryCount> categories{};  // table order
  units::TabControl* tabs = nullptr;                // 光驱选择夹
  units::ListView* platformList = nullptr;          // 平台列表框
  units::EditBox* platformDescription = nullptr;    // 平台说明框
  units::Label* motherboardHint = nullptr;          // 主板标签1
  units::Label* cpuHint = nullptr;                  // CPU标签
  units::EditBox* channelTotal = nullptr;           // 合计
  units::EditBox* retailTotal = nullptr;            // 合计1
  units::EditBox* profit = nullptr;                 // 利润
  units::Label* channelCapitals = nullptr;          // 金额大写
  units::Label* retailCapitals = nullptr;           // 金额大写1
  units::StatusBar* statusBar = nullptr;            // 状态条
  units::CommonDialog* saveDialog = nullptr;        // 通用对话框1
  // The box-held settings on the hidden page 系统信息.
  units::EditBox* statusTextBox = nullptr;          // 状态条信息框
  units::EditBox* serverHostBox = nullptr;          // 服务器地址框
  units::EditBox* serverUserBox = nullptr;          // 服务器帐号框
  units::EditBox* serverPasswordBox = nullptr;      // 服务器密码框
  units::EditBox* serverPortBox = nullptr;          // 服务器端口框
  units::EditBox* windowTitleBox = nullptr;         // 软件标题框
  // The information window that the page buttons of page 0 open (not a unit
  // of this window: set by whoever owns it).
  ui::LoadableWindow* infoWindow = nullptr;
};

// Resolves every field against a built main window.
MainUnits ResolveMainUnits(ui::Window& mainWindow);

// Global texts, touched on the UI thread only.
extern Text g_statusText;
extern Text g_windowTitle;
extern Text g_infoPageUrl;

}  // namespace desk
