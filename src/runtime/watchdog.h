// The hardware watchdog: it restarts the board unless it is kicked. Nothing here has an effect while it is closed.
#pragma once

namespace kestro {

void WatchdogOpen();
// 1 to 2047 seconds; other values are ignored.
void WatchdogSetTimeout(int seconds);
void WatchdogKeepAlive();
// Stops it for good.
void WatchdogClose();

}  // namespace kestro
