#pragma once
// The entropy sums of an evaluation: the scheme's and the prior's entropy of the actual class values
// (their SF statistics). For a numeric class each row's terms need the kernel estimate of the errors met
// before that row and the prior estimate at its class value, a pass over many kernels per row: seconds on
// 10^5 rows, which a run that only lists its predictions never reads. Such rows are therefore kept with
// the estimators they met and scored when a sum is asked for, in the order they came, so that the sums
// (and the error estimator, which takes each row's error once it is scored) are exactly those of scoring
// every row at once.

#include <memory>
#include <vector>

namespace norvatek {

class KernelEstimator;

class EntropySums {
public:
    EntropySums() = default;
    // Copies score the rows kept first: the estimators are shared, and each row must reach them once.
    EntropySums(const EntropySums& other);
    EntropySums& operator=(const EntropySums& other);

    // A row whose probabilities are known now (a nominal class): the scheme's p and the prior's q.
    void add(double p, double q, double weight);
    // A numeric row: its error and class value, scored later against these estimators; probabilities
    // below `floor` count as `floor`.
    void addNumeric(const std::shared_ptr<KernelEstimator>& prior, const std::shared_ptr<KernelEstimator>& error,
                    double errorValue, double actual, double weight, double floor);

    double prior() const;
    double scheme() const;
    void setPrior(double value);
    void setScheme(double value);
    // Scores the rows kept, polling the stop request: a stop raises StopRequestedError with the rows not
    // yet scored still kept.
    void settle() const;

private:
    struct Row {
        double error, actual, weight, floor;
    };
    struct Batch {
        std::shared_ptr<KernelEstimator> prior, error;
        std::vector<Row> rows;
    };
    mutable double m_prior = 0.0, m_scheme = 0.0;
    mutable std::vector<Batch> m_pending;
};

}  // namespace norvatek
