#pragma once
// The ability to learn row by row after buildClassifier. Only learners that really update themselves
// take this interface, so asking a learner whether it is updateable gives a true answer.

namespace norvatek {

class Instance;

class UpdateableClassifier {
public:
    virtual ~UpdateableClassifier() = default;
    virtual void updateClassifier(const Instance& instance) = 0;
};

}  // namespace norvatek
