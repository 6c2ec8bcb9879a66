#include "platform/http.h"

namespace net {

units::Bytes HttpReadFile(const Text&) { return {}; }

}  // namespace net
