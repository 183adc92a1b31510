// Every benchmark program keeps the room it frees as the application does (keepFreedRoomForReuse, set
// before main runs whatever main the program has): a pass run again then reuses its pages as a fit run
// again in the application does.

#include "platform/Memory.h"

namespace {

const bool kept = [] {
    norvatek::platform::keepFreedRoomForReuse();
    return true;
}();

}  // namespace
