#pragma once
// What the build tools of the text resources share: XML escaping of keys and strings, and writing a
// property list whose dictionary entries are given, replacing the file only once the new one is whole.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace norvatek::tools {

inline std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Writes a property list holding one dictionary with the given entries (XML lines of keys and values);
// false, after a message naming the tool, when the file cannot be written.
inline bool writePropertyList(const std::string& tool, const std::string& path, const std::string& entries) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            << entries << "</dict>\n</plist>\n";
        if (!out) {
            std::cerr << tool << ": cannot write " << temporary << "\n";
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::cerr << tool << ": cannot replace " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace norvatek::tools
