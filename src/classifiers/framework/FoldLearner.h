#pragma once
// A learner that can train faster on the folds of a cross-validation when it is told, before training on a
// fold, the rows the folds are cut from and the fold's held-out rows (the training rows are all the others,
// in any order). `shared` lives across the folds of one cross-validation and starts empty: the learner may
// keep there what every fold can use. The model trained is the same as without the call.

#include <memory>

namespace norvatek {

class InstancesDataset;

class FoldLearner {
public:
    virtual ~FoldLearner() = default;
    virtual void beforeFold(const InstancesDataset& all, const InstancesDataset& heldOut,
                            std::shared_ptr<void>& shared) = 0;
};

}  // namespace norvatek
