// Writes the "StemDictionaryEnglish" property list: every lower-case word of a word list (one a line)
// mapped to its Porter stem, as a dictionary in word order. The word-vector filter and the sentiment
// classifier read it to show a full word for a stem.
//
// Usage: make_stem_dictionary <word list> <output .plist>

#include "PropertyListFile.h"
#include "text/PorterStemmer.h"

#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

using norvatek::tools::xmlEscaped;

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
    std::string entries;
    for (const auto& [word, stem] : stems) entries += "<key>" + xmlEscaped(word) + "</key><string>" + xmlEscaped(stem) + "</string>\n";
    return norvatek::tools::writePropertyList("make_stem_dictionary", argv[2], entries) ? 0 : 1;
}
