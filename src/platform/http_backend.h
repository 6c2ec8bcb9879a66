#pragma once
// The picture fetch's transfer as the module libquovra_http.so
// (http_module.cpp) provides it; http.cpp builds the request URL and hands
// it over.
#include "platform/text.h"
#include "platform/units/units.h"

namespace net {

// One GET of `url`, which http.cpp has checked and encoded, with the bound,
// cap and headers of HttpReadFile (http.h); the body received. Safe on any
// thread; never throws.
using HttpGetFn = units::Bytes (*)(const Text& url);

// The module's entry point: answers its GET.
using HttpModuleEntry = HttpGetFn (*)();

}  // namespace net
