#include "graphlayout/GraphLayoutClasses.h"

#include "graphlayout/ATEdge.h"
#include "graphlayout/ATNode.h"
#include "graphlayout/ATSystemParams.h"
#include "graphlayout/ATSystemState.h"
#include "platform/ClassRegistry.h"

namespace norvatek {
namespace {

// Decoded nodes and edges keep their archived numbers and draw none from the counters.
template <typename T>
void addDecoded(const char* name) {
    platform::ClassRegistry::add(name, [] {
        return std::static_pointer_cast<platform::Object>(std::make_shared<T>(ATNode::Decoding{}));
    });
}

}  // namespace

void registerGraphLayoutClasses() {
    addDecoded<ATNode>("ATNode");
    addDecoded<ATParticle>("ATParticle");
    addDecoded<ATEdge>("ATEdge");
    addDecoded<ATSpring>("ATSpring");
    platform::ClassRegistry::add<ATSystemParams>();
    platform::ClassRegistry::add<ATSystemState>();
}

}  // namespace norvatek
