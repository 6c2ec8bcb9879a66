// The loaders of the start-up lists, of a brand choice and of a platform
// choice. Each handler copies the unit pointers its load needs into the load's
// closure before the thread starts: the worker never looks at MainUnits, and
// it only reaches a unit through ui::ask / ui::post. Each loader opens with
// its end step, so a list or page it is to enable is enabled however the
// load ends.
#include "catalogue/choices.h"

#include <cstdint>
#include <memory>

#include "catalogue/load.h"
#include "catalogue/statements.h"
#include "desk/categories.h"
#include "platform/ui_thread.h"
#include "platform/units/units.h"
#include "quote/recalculate.h"

namespace catalogue {

namespace {

Escape EscapeOn(DbConnection* connection) {
  return [connection](const Text& text) { return DbEscape(connection, text); };
}

// Counts platform choices; touched on the UI thread only. A motherboard load
// notes it when it reads the platform, and its rows are shown only if no
// other platform has been chosen since, so 主板列表框 never shows boards of a
// platform that is no longer the chosen one.
std::uint64_t g_platformGeneration = 0;

// ---- start-up --------------------------------------------------------------

void LoadPlatformList(const SettingsBoxes& boxes, units::ListView* platformList) {
  ListLoad load;
  load.statement = [](DbConnection*) { return PlatformListStatement(); };
  load.columns = kPlatformColumns;
  load.list = platformList;
  load.fill = Fill::AppendEach;
  RunLoad(boxes, load);
}

void LoadBrandList(const SettingsBoxes& boxes, const desk::CategoryInfo* info, units::ListView* brandList,
                   units::TabControl* tabs) {
  const int page = info->page;
  const EndStep end([tabs, page] {
    if (tabs) units::SetPageDisabled(*tabs, page, false);
  });
  ListLoad load;
  load.statement = [info](DbConnection*) { return BrandListStatement(info->code); };
  load.columns = kBrandColumns;
  load.list = brandList;
  load.fill = Fill::AppendEach;
  RunLoad(boxes, load);
}

// ---- brand choice ----------------------------------------------------------

void LoadPartList(const SettingsBoxes& boxes, const desk::CategoryInfo* info, units::ListView* brandList,
                  units::ListView* partList) {
  const EndStep end([brandList] { brandList->setDisabled(false); });
  const auto brand = AskSelectedCell(brandList, 0);  // once, before the settings
  if (!brand) return;
  ListLoad load;
  load.statement = [info, brand = *brand](DbConnection* c) {
    return PartListStatement(info->code, brand, EscapeOn(c));
  };
  load.columns = kPartColumns;
  load.list = partList;
  load.fill = Fill::ReplaceAll;
  RunLoad(boxes, load);
}

void LoadMotherboardList(const SettingsBoxes& boxes, units::ListView* brandList, units::ListView* platformList,
                         units::ListView* boardList) {
  const EndStep end([brandList] { brandList->setDisabled(false); });
  const auto brand = AskSelectedCell(brandList, 0);
  if (!brand) return;
  // Written by the statement builder on this worker, read by the change on
  // the UI thread; the hand-off's queue orders the two.
  auto readGeneration = std::make_shared<std::uint64_t>(0);
  ListLoad load;
  load.statement = [brand = *brand, platformList, readGeneration](DbConnection* c) {
    struct Choice {
      Text platform;
      std::uint64_t generation = 0;
    };
    const Choice choice = ui::ask([platformList] {
      return Choice{units::GetListCellText(*platformList, platformList->selectedRow(), 0), g_platformGeneration};
    });
    *readGeneration = choice.generation;
    return MotherboardStatement(brand, choice.platform, EscapeOn(c));
  };
  load.columns = kMotherboardColumns;
  load.list = boardList;
  load.fill = Fill::ReplaceAll;
  load.stillWanted = [readGeneration] { return *readGeneration == g_platformGeneration; };
  RunLoad(boxes, load);
}

// ---- platform choice -------------------------------------------------------

// The platform load runs two statements over its one connection, so it is
// spelled out step by step from the common blocks.
void LoadPlatformParts(const SettingsBoxes& boxes, const desk::MainUnits& m) {
  units::ListView* platformList = m.platformList;
  const desk::PartCategory& zb = m.categories[desk::kZb];
  const desk::PartCategory& cpu = m.categories[desk::kCpu];
  // 8.-10., posted last however the load ends: the two rows now count with no
  // channel price, and the list and both pages are enabled again.
  const EndStep end([m, platformList, zbPage = zb.info->page, cpuPage = cpu.info->page] {
    quote::RecalculateTotals(m);
    platformList->setDisabled(false);
    units::SetPageDisabled(*m.tabs, zbPage, false);
    units::SetPageDisabled(*m.tabs, cpuPage, false);
  });

  // 1. The description of the chosen platform.
  ui::post([platformList, description = m.platformDescription] {
    description->setContent(units::GetListCellText(*platformList, platformList->selectedRow(), 1));
  });
  // 2. The connection; every later step runs whether it opened or not.
  const auto settings = ReadConnectionSettings(boxes);
  if (!settings) return;
  DbConnectionOwner connection = Connect(*settings);
  // 3. Model, price and hint of both rows; warranty, retail and quantity stay.
  ui::post([zbHint = m.motherboardHint, cpuHint = m.cpuHint, zbModel = zb.model, cpuModel = cpu.model,
            zbPrice = zb.price, cpuPrice = cpu.price] {
    for (units::Label* label : {zbHint, cpuHint, zbModel, cpuModel, zbPrice, cpuPrice}) label->setCaption(Text());
  });
  // 4. The boards of the previous platform go.
  PostReplaceRows(zb.partList, {});
  // 5. Every motherboard brand.
  {
    const DbResultOwner brands = RunStatement(connection.get(), MotherboardBrandStatement());
    PostReplaceRows(zb.brandList, CollectRows(brands.get(), kBrandColumns));
  }
  // 6. The CPUs of the platform.
  {
    const Text platform = AskSelectedCell(platformList, 0).value_or(Text());
    const DbResultOwner cpus = RunStatement(connection.get(), CpuStatement(platform, EscapeOn(connection.get())));
    PostReplaceRows(cpu.partList, CollectRows(cpus.get(), kCpuColumns));
  }
  // 7. One close, after both results are freed.
  connection.reset();
}

bool IsMotherboard(const desk::PartCategory& entry) { return entry.info == &desk::kCategories[desk::kZb]; }

}  // namespace

void StartStartupLoads(const desk::MainUnits& m) {
  const SettingsBoxes boxes = SettingsBoxesOf(m);
  StartThread([boxes, list = m.platformList] { LoadPlatformList(boxes, list); });
  for (int index : desk::kStartupLoadOrder) {
    const desk::PartCategory& entry = m.categories[index];
    units::TabControl* tabs = m.tabs;
    const bool started = StartThread([boxes, info = entry.info, list = entry.brandList, tabs] {
      LoadBrandList(boxes, info, list, tabs);
    });
    // Nothing else would ever enable the page: show it with an empty list.
    if (!started && tabs) units::SetPageDisabled(*tabs, entry.info->page, false);
  }
}

void OnBrandChanged(const desk::MainUnits& m, const desk::PartCategory& entry) {
  if (!entry.info || !entry.brandList) return;  // the CPU has no brand list
  units::ListView* brandList = entry.brandList;
  brandList->setDisabled(true);
  if (entry.picture) entry.picture->setPicture(units::Bytes());
  const SettingsBoxes boxes = SettingsBoxesOf(m);
  bool started;
  if (IsMotherboard(entry)) {
    started = StartThread([boxes, brandList, platformList = m.platformList, boards = entry.partList] {
      LoadMotherboardList(boxes, brandList, platformList, boards);
    });
  } else {
    started = StartThread([boxes, info = entry.info, brandList, parts = entry.partList] {
      LoadPartList(boxes, info, brandList, parts);
    });
  }
  // Without a load nothing would enable the list again.
  if (!started) brandList->setDisabled(false);
}

void OnPlatformChanged(const desk::MainUnits& m) {
  m.platformList->setDisabled(true);
  m.categories[desk::kZb].picture->setPicture(units::Bytes());   // 标签1
  m.categories[desk::kCpu].picture->setPicture(units::Bytes());  // 标签2
  ++g_platformGeneration;
  // A copy of the pointers: the window's MainUnits may be gone before the
  // load ends; the hand-off then drops the load's changes.
  const bool started = StartThread([boxes = SettingsBoxesOf(m), copy = m] { LoadPlatformParts(boxes, copy); });
  if (!started) m.platformList->setDisabled(false);
}

}  // namespace catalogue
