#pragma once
// What happens when a part is chosen in a part list: the part goes into its
// quote row (price, model, warranty), its picture is fetched from the shop's
// web host and shown, the totals follow, and on the CPU and motherboard pages
// a graphics hint says what the part must be combined with.
#include "desk/main_units.h"
#include "platform/text.h"

namespace desk {

// CurrentRowChanged of the ten part lists other than the CPU's and the
// motherboard's: the member of the category's entry.
void OnPartSelected(const MainUnits& m, const PartCategory& category);

// CurrentRowChanged of cpu列表框 and 主板列表框: the same steps, and the hint.
void OnCpuSelected(const MainUnits& m);
void OnMotherboardSelected(const MainUnits& m);

// "http://" + webHost + "/tp/" + the picture file name, byte for byte.
Text PictureUrl(const Text& webHost, const Text& fileName);

// A flag cell counts as set only when it holds exactly "a".
bool FlagSet(const Text& cell);

}  // namespace desk
