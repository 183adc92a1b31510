/*
 * Swaps the calling thread's locale for one shared "C" locale and puts the earlier one back on
 * destruction.
 */
#include "platform/CFormat.h"

#include <locale.h>

namespace norvatek {

namespace {
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
}  // namespace

CLocaleScope::CLocaleScope() : m_previous(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(static_cast<locale_t>(m_previous)); }

}  // namespace norvatek
