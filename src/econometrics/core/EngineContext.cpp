/*
 * Builds a thread's context on its first call to current().
 */
#include "econometrics/core/EngineContext.h"

namespace norvatek {

EngineContext& EngineContext::current() {
    thread_local EngineContext context;
    return context;
}

}  // namespace norvatek
