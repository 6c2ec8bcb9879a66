#include "desk/choose_part.h"

#include <array>

#include "desk/configuration.h"
#include "platform/http.h"
#include "platform/memory.h"
#include "platform/units/units.h"
#include "quote/recalculate.h"

namespace desk {
namespace {

// The columns of a part list that a choice reads.
enum PartColumn { kPrice = 0, kModel = 1, kWarranty = 2, kPictureFile = 3 };

// A hint case: when the flag in `column` is set, the hint is `text`.
struct FlagText {
  int column;
  const char* text;  // UTF-8
};

// The graphics hint of a page: its label, the flags tested in order, and the
// text when none is set.
struct GraphicsHint {
  units::Label* MainUnits::*label;
  std::array<FlagText, 2> cases;
  int caseCount;
  const char* otherwise;
};

const GraphicsHint kCpuHint = {
    &MainUnits::cpuHint,
    {{{4, "该CPU集成了显卡，只要搭配有显卡接口的主板就可使用。如要更好性能，可再搭配独立显卡！"}}},
    1,
    "",
};

const GraphicsHint kMotherboardHint = {
    &MainUnits::motherboardHint,
    {{{4, "所选主板集成显卡！不需要独立显卡就可以使用，为了更好性能，您也可以搭配一个独立显卡！"},
      {5, "所选主板有带显卡接口，但没有集成显示核心！需要搭配带显示核心的CPU或者是搭配独立显卡！"}}},
    2,
    "所选主板没有集成显卡，需要搭配独立显卡方可使用！",
};

// The cell of the list's selected row, asked anew each time: nothing else
// runs on the UI thread between the reads, so they all meet the same row.
Text SelectedCell(const units::ListView& list, int column) {
  return units::GetListCellText(list, list.selectedRow(), column);
}

// The one procedure behind every member: the three labels before the fetch,
// the picture after it, the totals after the picture, the hint after the
// totals, and the working-set trim last.
void ChoosePart(const MainUnits& m, const PartCategory& c, const GraphicsHint* hint) {
  const units::ListView& list = *c.partList;
  c.price->setCaption(SelectedCell(list, kPrice));
  c.model->setCaption(SelectedCell(list, kModel));
  c.warranty->setCaption(SelectedCell(list, kWarranty));
  const Text pictureFile = SelectedCell(list, kPictureFile);

  std::array<bool, 2> flags{};
  if (hint) {
    for (int i = 0; i < hint->caseCount; ++i) flags[i] = FlagSet(SelectedCell(list, hint->cases[i].column));
  }

  c.picture->setPicture(net::HttpReadFile(PictureUrl(Configuration().webHost, pictureFile)));
  quote::RecalculateTotals(m);

  if (hint) {
    const char* shown = hint->otherwise;
    for (int i = 0; i < hint->caseCount; ++i) {
      if (flags[i]) {
        shown = hint->cases[i].text;
        break;
      }
    }
    (m.*(hint->label))->setCaption(text::FromUtf8(shown));
  }
  TrimWorkingSet();
}

}  // namespace

Text PictureUrl(const Text& webHost, const Text& fileName) { return "http://" + webHost + "/tp/" + fileName; }

bool FlagSet(const Text& cell) { return cell == "a"; }

void OnPartSelected(const MainUnits& m, const PartCategory& category) { ChoosePart(m, category, nullptr); }

void OnCpuSelected(const MainUnits& m) { ChoosePart(m, m.categories[kCpu], &kCpuHint); }

void OnMotherboardSelected(const MainUnits& m) { ChoosePart(m, m.categories[kZb], &kMotherboardHint); }

}  // namespace desk
