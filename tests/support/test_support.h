#pragma once
// Helpers shared by the test folders.
#include <string>

#include "platform/text.h"

namespace testsupport {

// "D6 F7 20 20" style hex of a byte string, for readable byte-exact failures.
std::string Hex(const std::string& bytes);

}  // namespace testsupport
