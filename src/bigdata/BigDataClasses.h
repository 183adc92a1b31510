#pragma once
// Registers the classes the big-data jobs create by name or read from archives: the learners, filters
// and framework classes they use, and the scoring models. Calling it again is harmless.

namespace norvatek {

void registerBigDataClasses();

}  // namespace norvatek
