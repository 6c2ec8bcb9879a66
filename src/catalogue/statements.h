#pragma once
// The catalogue's SELECT statements and the columns each load reads, as pure
// functions. A brand or platform name only ever enters a statement through
// `escape` (DbEscape on the load's own connection) inside a quoted literal.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace catalogue {

using Escape = std::function<Text(const Text&)>;
using Columns = std::vector<std::string_view>;  // in list-column order

// Start-up: the platform list and the brand list of one category code.
Text PlatformListStatement();
Text BrandListStatement(std::string_view code);

// Brand choice: the parts of one category and brand, by price.
Text PartListStatement(std::string_view code, const Text& brand, const Escape& escape);

// Platform choice: the motherboard brands and the CPUs of a platform.
Text MotherboardBrandStatement();
Text CpuStatement(const Text& platform, const Escape& escape);

// Motherboard brand choice: the boards of a brand and a platform.
Text MotherboardStatement(const Text& brand, const Text& platform, const Escape& escape);

extern const Columns kPlatformColumns;     // Platform, Brief
extern const Columns kBrandColumns;        // brand
extern const Columns kPartColumns;         // jg, model, repair, tp
extern const Columns kCpuColumns;          // jg, model, repair, tp, cpujx
extern const Columns kMotherboardColumns;  // jg, model, repair, tp, zbjx, xkjk

}  // namespace catalogue
