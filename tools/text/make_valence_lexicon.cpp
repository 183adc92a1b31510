// Writes the "Lexicons" property list of the valence scorer from the built-in opinion word lists: every
// positive word with the valence 2.0 and every negative word with -2.0 (a word of both lists stays
// positive, as the lexicon learner counts it). It stands in for a graded valence lexicon, which the
// project does not ship; a user's own file of the same shape takes its place.
//
// The keys are tokens as a text writes them, in lower case: the two stored forms of the negative list
// that no token can equal ("FALSE" in capitals, "naive" with U+FFFD in place of its diaeresis) are
// written in the lexicon's own spelling, "false" and "na\u00efve".
//
// Usage: make_valence_lexicon <positive words> <negative words> <output .plist>

#include "PropertyListFile.h"

#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>

namespace {

// The lexicon's own spelling of an entry of the stored lists.
std::string lexiconSpelling(std::string word) {
    if (word == "FALSE") return "false";
    const std::string replacement = "\xEF\xBF\xBD";
    if (const auto at = word.find(replacement); at != std::string::npos)
        word.replace(at, replacement.size(), "\xC3\xAF");
    return word;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_valence_lexicon <positive words> <negative words> <output .plist>\n";
        return 2;
    }
    std::string body;
    std::unordered_set<std::string> seen;
    for (const auto& [path, valence] : {std::pair{argv[1], "2.0"}, std::pair{argv[2], "-2.0"}}) {
        std::ifstream in(path);
        if (!in) {
            std::cerr << "make_valence_lexicon: cannot read " << path << "\n";
            return 1;
        }
        for (std::string word; std::getline(in, word);) {
            if (!word.empty() && word.back() == '\r') word.pop_back();
            word = lexiconSpelling(word);
            if (word.empty() || !seen.insert(word).second) continue;
            body += "<key>" + norvatek::tools::xmlEscaped(word) + "</key><dict><key>sentiment</key><real>" +
                    valence + "</real></dict>\n";
        }
    }
    return norvatek::tools::writePropertyList("make_valence_lexicon", argv[3], body) ? 0 : 1;
}
