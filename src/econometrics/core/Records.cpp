/*
 * Copy construction and assignment of a series record both run through copy_varinfo, so a new
 * field has to be added there to be carried over, and in dizo_varinfo_init to be reset.
 */
#include "econometrics/core/Records.h"

namespace norvatek {

VARINFO::VARINFO(const VARINFO& other) { copy_varinfo(*this, other); }

VARINFO& VARINFO::operator=(const VARINFO& other) {
    if (this != &other) copy_varinfo(*this, other);
    return *this;
}

void dizo_varinfo_init(VARINFO& info) {
    info.label.clear();
    info.display_name.clear();
    info.parent.clear();
    info.flags = 0;
    info.transform = 0;
    info.lag = 0;
    info.compact_method = 0;
    info.stack_level = 0;
    info.line_width = 1;
    info.st.reset();
}

// The string table is left alone: a copy-constructed record starts without one, and an assigned
// record keeps its own.
void copy_varinfo(VARINFO& target, const VARINFO& source) {
    target.label = source.label;
    target.display_name = source.display_name;
    target.parent = source.parent;
    target.flags = source.flags;
    target.transform = source.transform;
    target.lag = source.lag;
    target.compact_method = source.compact_method;
    target.stack_level = source.stack_level;
    target.line_width = source.line_width;
}

std::unique_ptr<VMatrix> vmatrix_new() { return std::make_unique<VMatrix>(); }

}  // namespace norvatek
