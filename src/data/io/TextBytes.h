#pragma once
// Looks at the bytes of a delimited or native data file before it is read, shared by the loaders so that
// both refuse the same bytes and size their room alike, each pass sixteen bytes at a time.

#include <cstddef>
#include <string_view>

namespace norvatek {

// Whether the bytes are text: valid UTF-8 without NUL bytes.
bool isText(std::string_view bytes);

// What a whole file's bytes hold, looked at in stretches of whole lines side by side on the cores: a NUL
// byte, bytes that are not UTF-8.
struct TextFindings {
    bool nul = false;
    bool utf8 = true;
    bool text() const { return !nul && utf8; }
};
TextFindings findTextOnCores(std::string_view bytes);

// The number of lines the text starts, a bound on the records in it: one more than its line feeds.
std::size_t lineCount(std::string_view text);

}  // namespace norvatek
