#include "catalogue/statements.h"

namespace catalogue {

namespace {
// The platform table's key of a platform name, as a sub-query.
constexpr std::string_view kPlatformIdOf =
    "Platform_ID=(select Platform_ID from zuk_platform_b where Platform='";
}  // namespace

const Columns kPlatformColumns = {"Platform", "Brief"};
const Columns kBrandColumns = {"brand"};
const Columns kPartColumns = {"jg", "model", "repair", "tp"};
const Columns kCpuColumns = {"jg", "model", "repair", "tp", "cpujx"};
const Columns kMotherboardColumns = {"jg", "model", "repair", "tp", "zbjx", "xkjk"};

// The table name with a capital P, as the catalogue has always been queried;
// the server matches table names regardless of case.
Text PlatformListStatement() { return "select * from zuk_Platform_b order by sort"; }

Text BrandListStatement(std::string_view code) {
  Text s = "select brand from zuk_brand_b where sort='";
  s += code;
  s += "' order by paixu";
  return s;
}

Text PartListStatement(std::string_view code, const Text& brand, const Escape& escape) {
  Text s = "select * from zuk_access_b where sort='";
  s += code;
  s += "' and brand='";
  s += escape(brand);
  s += "' order by jg";
  return s;
}

Text MotherboardBrandStatement() { return BrandListStatement("zb"); }

Text CpuStatement(const Text& platform, const Escape& escape) {
  Text s = "select * from zuk_access_b where sort='cpu' and ";
  s += kPlatformIdOf;
  s += escape(platform);
  s += "') order by jg";
  return s;
}

Text MotherboardStatement(const Text& brand, const Text& platform, const Escape& escape) {
  Text s = "select * from zuk_access_b where sort='zb' and brand='";
  s += escape(brand);
  s += "' and ";
  s += kPlatformIdOf;
  s += escape(platform);
  s += "') order by jg";
  return s;
}

}  // namespace catalogue
