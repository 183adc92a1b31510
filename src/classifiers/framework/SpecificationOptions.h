#pragma once
// The reading of specification texts lives with the filters, whose chains and wrappers read them too.
#include "filters/SpecificationOptions.h"
