#pragma once
// A small parallel loop for independent evaluations (candidate subsets of an attribute search and the
// like): body(i) runs once for every i in [begin, end) on up to `slots` threads, the calling thread among
// them, and the call returns when every index is done. With one slot (or one index) the loop runs in order
// on the calling thread. The first exception thrown by a body is rethrown after all threads have joined;
// indices not yet started are then skipped.

#include <functional>

namespace norvatek::platform {

void parallelFor(long begin, long end, long slots, const std::function<void(long)>& body);

// parallelFor for independent steps that may raise alerts and throw: every index runs, keeping the alerts
// it raises; then, on the calling thread, each index's alerts are shown in index order up to the first
// index that threw, whose exception is rethrown. What is shown and thrown is what running the indices one
// after another would show and throw.
void parallelForInOrder(long begin, long end, long slots, const std::function<void(long)>& body);

}  // namespace norvatek::platform
