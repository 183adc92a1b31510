#include "bayesnet/BIFText.h"

namespace norvatek {

std::string getBIFHeader() {
    return "<?xml version=\"1.0\"?>\n"
           "<!-- DTD for the XMLBIF 0.3 format -->\n"
           "<!DOCTYPE BIF [\n"
           "\t<!ELEMENT BIF ( NETWORK )*>\n"
           "\t      <!ATTLIST BIF VERSION CDATA #REQUIRED>\n"
           "\t<!ELEMENT NETWORK ( NAME, ( PROPERTY | VARIABLE | DEFINITION )* )>\n"
           "\t<!ELEMENT NAME (#PCDATA)>\n"
           "\t<!ELEMENT VARIABLE ( NAME, ( OUTCOME |  PROPERTY )* ) >\n"
           "\t      <!ATTLIST VARIABLE TYPE (nature|decision|utility) \"nature\">\n"
           "\t<!ELEMENT OUTCOME (#PCDATA)>\n"
           "\t<!ELEMENT DEFINITION ( FOR | GIVEN | TABLE | PROPERTY )* >\n"
           "\t<!ELEMENT FOR (#PCDATA)>\n"
           "\t<!ELEMENT GIVEN (#PCDATA)>\n"
           "\t<!ELEMENT TABLE (#PCDATA)>\n"
           "\t<!ELEMENT PROPERTY (#PCDATA)>\n"
           "]>\n";
}

std::string XMLNormalize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '\'':
                out += "&apos;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace norvatek
