#pragma once
// The ability to describe the model as a graph. Taken only by learners that offer it.

#include <string>

namespace norvatek {

class Drawable {
public:
    static constexpr long drawable_NOT_DRAWABLE = 0;
    static constexpr long drawable_TREE = 1;
    static constexpr long drawable_BayesNet = 2;
    static constexpr long drawable_Newick = 3;

    virtual ~Drawable() = default;
    virtual long graphType() const = 0;
    virtual std::string graph() const = 0;
};

}  // namespace norvatek
