#include "desk/startup.h"

#include "catalogue/choices.h"
#include "platform/template.h"
#include "platform/units/units.h"

namespace desk {

void OnMainWindowCreated(const MainUnits& m) {
  // The settings are read from their boxes at each use, so each step reads
  // its own copy.
  units::SetStatusBarText(*m.statusBar, 0, m.statusTextBox->content());
  catalogue::StartStartupLoads(m);
  g_statusText = m.statusTextBox->content();
  m.window->setTitle(m.windowTitleBox->content());
  g_windowTitle = m.windowTitleBox->content();
}

}  // namespace desk
