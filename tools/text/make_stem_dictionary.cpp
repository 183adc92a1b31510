// Writes the "StemDictionaryEnglish" property list: every lower-case word of a word list (one a line)
// mapped to its Porter stem, as a dictionary in word order. The word-vector filter and the sentiment
// classifier read it to show a full word for a stem.
//
// Usage: make_stem_dictionary <word list> <output .plist>

#include "text/PorterStemmer.h"

#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

bool lowerCaseWord(const std::string& word) {
    if (word.empty()) return false;
    for (unsigned char c : word)
        if (c < 'a' || c > 'z') return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_stem_dictionary <word list> <output .plist>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "make_stem_dictionary: cannot read " << argv[1] << "\n";
        return 1;
    }
    const norvatek::PorterStemmer stemmer;
    std::map<std::string, std::string> stems;
    for (std::string word; std::getline(in, word);)
        if (lowerCaseWord(word)) stems[word] = stemmer.stem(word);
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
        for (const auto& [word, stem] : stems)
            out << "<key>" << escaped(word) << "</key><string>" << escaped(stem) << "</string>\n";
        out << "</dict>\n</plist>\n";
        if (!out) {
            std::cerr << "make_stem_dictionary: cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << "make_stem_dictionary: cannot replace " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
