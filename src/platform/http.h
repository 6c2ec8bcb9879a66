#pragma once
// HttpReadFile: a whole resource by HTTP GET, as the part pictures are read.
#include <chrono>

#include "platform/text.h"
#include "platform/units/units.h"

namespace net {

// The longest a fetch may take, connecting and receiving together. The UI
// thread waits for a picture fetch, so this is also the longest the window
// can stand still for one part choice.
inline constexpr std::chrono::milliseconds kFetchBound{3000};

// GETs `url` ("http://host[:port]/path"), asking for a fresh answer and
// storing nothing. Whatever the status, the result is the body received until
// its end, a connection failure or the bound; the empty byte set when nothing
// came (no host, refused, no answer). Bytes that a request path cannot carry
// as they are (blanks, 8-bit bytes, control bytes, '#', '?') are sent
// percent-encoded; nothing else of the URL is changed. Never throws.
units::Bytes HttpReadFile(const Text& url);

}  // namespace net
