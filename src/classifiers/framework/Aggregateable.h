#pragma once
// The ability to add a partial model of the same kind, trained on other data, into this one; after the
// last partial model finalizeAggregation makes the sum usable. Taken only by learners that offer it.

namespace norvatek::platform {
class Object;
}

namespace norvatek {

class Aggregateable {
public:
    virtual ~Aggregateable() = default;
    // False (after an alert) when the other model is of another kind or shape.
    virtual bool aggregate(const platform::Object& other) = 0;
    virtual void finalizeAggregation() = 0;
};

}  // namespace norvatek
