#pragma once
// The sentiment network written as XML BIF 0.3 text: one variable per class with its positive, negative
// and sentiment figures, a definition per class, and one per group ("POS__" or "NEG__" and the class
// name) and per counted word. Every name is escaped where it enters the text; non-ASCII names stay UTF-8.
//
// The network is the dictionary the sentiment analysis writes: class name to {"positive", "negative",
// "sentiment", "PositiveNodes", "NegativeNodes"}, the word dictionaries mapping a word to its count (a
// number, or an object holding it under "Count").

#include "bayesnet/BIFText.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace norvatek {

// The network as XML BIF 0.3, or "<!--No model built yet-->" without one.
std::string toXMLBIF03(const nlohmann::ordered_json* network);

}  // namespace norvatek
