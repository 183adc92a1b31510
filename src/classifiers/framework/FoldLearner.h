#pragma once
// The folds of one cross-validation, and the learners that train faster on them when they know them.
//
// The folds are cut from `rows` in their order, as the dataset's cross-validation folds are: fold f holds
// out heldOut(f) (the first n % folds folds one row more than the others) and trains on all the other rows,
// in any order. `kept` lives across the folds of one cross-validation and starts empty: a learner may keep
// there what it worked out from all the rows for every fold. A fold's model is still the one its training
// rows alone give; a learner checks that the rows it is given are those of the fold before it uses what
// it kept.

#include <any>
#include <utility>

namespace norvatek {

class InstancesDataset;

class CrossValidationFolds {
public:
    CrossValidationFolds(const InstancesDataset& rows, long numFolds, long numRows)
        : m_rows(rows), m_numFolds(numFolds), m_numRows(numRows) {}
    const InstancesDataset& rows() const { return m_rows; }
    long numFolds() const { return m_numFolds; }
    // The first row fold `fold` holds out and the number of its rows.
    std::pair<long, long> heldOut(long fold) const {
        const long size = m_numRows / m_numFolds, longer = m_numRows % m_numFolds;
        return fold < longer ? std::pair{fold * (size + 1), size + 1} : std::pair{fold * size + longer, size};
    }
    std::any& kept() const { return m_kept; }

private:
    const InstancesDataset& m_rows;
    long m_numFolds, m_numRows;
    mutable std::any m_kept;
};

class FoldLearner {
public:
    virtual ~FoldLearner() = default;
    // Called before the learner is trained on the training rows of fold `fold` of `folds`.
    virtual void beforeFold(const CrossValidationFolds& folds, long fold) = 0;
};

}  // namespace norvatek
