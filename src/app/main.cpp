/*
 * Applies the process's memory setting first, then returns runApplication's exit code.
 */
#include "app/shell/Application.h"
#include "platform/Memory.h"

int main(int argc, char** argv) {
    norvatek::platform::keepFreedRoomForReuse();
    return norvatek::runApplication(argc, argv);
}
