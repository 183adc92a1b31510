#include "data/core/Count.h"

#include "platform/KeyedArchive.h"

namespace norvatek {

void Count::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(m_count, "Count");
    // The weight is stored as well: a restored dictionary entry must weigh what it weighed when saved.
    coder.encodeDouble(m_weight, "Weight");
}

void Count::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_count = coder.decodeDouble("Count");
    m_weight = coder.decodeDouble("Weight");
}

}  // namespace norvatek
