#pragma once
// The reading of option texts (a class name followed by its options) lives with the filters, whose chains
// and wrappers read them too.
#include "filters/OptionElements.h"
