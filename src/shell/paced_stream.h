#pragma once

#include <gio/gio.h>

namespace mv::shell {

// A stream of `bytes` (held until the stream goes) for a response body that the web view reads
// on the main thread. The web view hands a body to the page's process in messages of a few
// kilobytes, which that process takes in ahead of drawing: tens of megabytes sent as fast as they
// are read would hold the page's frames until all of it was across (0.7 s for 45 MB). So the
// stream's asynchronous reads complete in bursts of kBurstBytes with a pause of kPauseMs between
// them, in which the page draws, and at idle priority, below the window's own drawing. The body
// takes about as long to cross.
GInputStream* paced_bytes_stream(GBytes* bytes);

inline constexpr gsize kBurstBytes = gsize{256} << 10;
inline constexpr guint kPauseMs = 8;

}  // namespace mv::shell
