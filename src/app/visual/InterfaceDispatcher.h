#pragma once
// Hands work of background queues (the layout kernel's step hand-off) to the interface thread through the
// Qt event loop. Installed once, by the first view that shows a layout.

namespace norvatek {

void installInterfaceDispatcher();

}  // namespace norvatek
