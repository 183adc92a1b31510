#pragma once
// Marks objects whose filtering state was built beforehand. Users ask whether an object is a
// PreconstructedFilter and then whether isConstructed holds; resetPreconstructed allows one more set-up.

namespace norvatek {

class Preconstructed {
public:
    virtual ~Preconstructed() = default;
    virtual bool isConstructed() const { return true; }
    virtual void resetPreconstructed() {}
};

class PreconstructedFilter : public Preconstructed {};

}  // namespace norvatek
