#pragma once
// HttpReadFile: a whole resource by HTTP GET, as the part pictures are read.
#include <chrono>
#include <cstddef>

#include "platform/text.h"
#include "platform/units/units.h"

namespace net {

// The longest a fetch may take, resolving the name, connecting and receiving
// together. The UI thread waits for a picture fetch, so this is also the
// longest the window can stand still for one part choice. A part picture of a
// few hundred KB comes from the shop's server in well under a second on any
// working link (200 KB at 1 Mbit/s: 1.6 s), and desktops flag a window that
// has not answered for 5 s as not responding; 3 s lets a slow link finish and
// stays clear of that.
inline constexpr std::chrono::milliseconds kFetchBound{3000};

// The most a fetch keeps of a body. Far beyond any part picture (an
// uncompressed 24-bit BMP of 3000 x 3000 pixels is 27 MB), so only a server
// that sends without end reaches it; the first kFetchCap bytes are the result.
inline constexpr std::size_t kFetchCap = std::size_t{32} << 20;

// GETs `url` ("http://host[:port]/path"), asking for a fresh answer and
// storing nothing. The host is what lies between "http://" and the next '/';
// without one, or with another scheme, nothing is requested. Whatever the
// status, the result is the body received until its end, a connection
// failure, the bound or the cap; the empty byte set when nothing came (no
// host, refused, no answer). A redirect is not followed: its own body is the
// result. Bytes that a request path cannot carry as they are (blanks, 8-bit
// bytes, control bytes, DEL, '#', '?') are sent percent-encoded; nothing else
// of the URL is changed. Safe on any thread; never throws.
units::Bytes HttpReadFile(const Text& url);

}  // namespace net
