#pragma once
// The pieces of XML BIF 0.3 text that every writer of networks shares.

#include <string>
#include <string_view>

namespace norvatek {

// The sixteen-line prologue with the document type.
std::string getBIFHeader();
// The five XML special characters escaped; everything else, letters outside ASCII included, kept as it is.
std::string XMLNormalize(std::string_view text);

}  // namespace norvatek
