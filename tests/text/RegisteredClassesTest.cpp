// The classes this program's cases read from archives (the text classes and the data and learner classes
// their archives hold) are registered once for the whole program, before any case runs: a case run alone, or
// first under a shuffle, reads them as it does after the others.

#include "text/TextClasses.h"

#include <gtest/gtest.h>

namespace {

class TextClassesRegistered : public ::testing::Environment {
public:
    void SetUp() override { norvatek::registerTextClasses(); }
};

[[maybe_unused]] ::testing::Environment* const kTextClassesRegistered =
    ::testing::AddGlobalTestEnvironment(new TextClassesRegistered);

}  // namespace
