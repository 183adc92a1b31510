#pragma once
// The two bases of the score-based structure searches. A local score is a sum of one score per node, each
// from the counts of the node's values under its parents' configurations (BAYES, BDeu, MDL, ENTROPY, AIC);
// a global score is the cross-validated accuracy of the whole network as a classifier (leave-one-out,
// k-fold or cumulative), computed by taking rows out of the tables and putting them back. Every search
// exists in both kinds, which share option letters but differ in what a candidate change is worth.

#include "bayesnet/SearchAlgorithm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class ParentSet;

class LocalScoreSearchAlgorithm : public SearchAlgorithm {
public:
    static constexpr double kNotApplicable = -1e100;
    static const std::vector<std::string>& scoreTypeNames();

    std::string className() const override { return "LocalScoreSearchAlgorithm"; }
    static std::string globalInfo();
    static std::string scoreTypeTipText();

    void localScoreSearchAlgorithm(BayesNet& network, const InstancesDataset& data);
    void buildStructure(BayesNet& network, const InstancesDataset& data) override;

    // The network's score from its tables (type < 0: the search's own type); 0 without tables.
    double logScore(int type) const;
    // The node's score under its current parents, from the AD-tree when the network has one.
    double calcNodeScore(long node) const;
    double calcNodeScorePlain(long node) const;
    double calcNodeScoreADTree(long node) const;
    // The same score from the configurations the rows have, sorted; used when the table of all
    // configurations would be much larger than the data.
    double calcNodeScoreSparse(long node) const;
    static bool countsSparsely(double q, long r, const InstancesDataset& data);
    // The number of configurations of the node's parents.
    double parentConfigurations(long node) const;
    // The score of counts N[j * r + k] for q configurations of r values.
    double calcScoreOfCounts(const std::vector<double>& counts, long q, long r,
                             const InstancesDataset& data) const;
    // The score of one configuration's counts, and the size penalty of MDL and AIC.
    double configurationScore(const double* counts, long r, double q) const;
    double complexityPenalty(double q, long r, const InstancesDataset& data) const;
    // The node's score with the candidate appended to / removed from its parents; kNotApplicable when the
    // change does not apply. The parent set is left as it was.
    double calcScoreWithExtraParent(long node, long candidate) const;
    double calcScoreWithMissingParent(long node, long candidate) const;

    void setScoreType(int type) {
        if (type >= 0 && type <= 4) m_nScoreType = type;
    }
    int getScoreType() const { return m_nScoreType; }
    void setAlpha(double alpha) { m_fAlpha = alpha; }
    double getAlpha() const { return m_fAlpha; }

    // -mbc (Markov blanket correction), -S <score type>.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // The base keys and "ScoreType", "Alpha": copies keep every setting.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // The value indices of the network's rows by attribute, made at the first count of a search.
    const std::vector<std::vector<std::int32_t>>& columns() const;
    // The flat cell j * r + k of every row for the node under its parents.
    std::vector<long> configurationIndices(const ParentSet& parents, const std::vector<long>& radixes, long r,
                                           long node) const;

    BayesNet* m_BayesNet = nullptr;
    mutable std::vector<std::vector<std::int32_t>> m_columns;
    mutable const InstancesDataset* m_columnsOf = nullptr;
    mutable long m_columnRows = -1;
    double m_fAlpha = 0.5;
    int m_nScoreType = 0;
};

class GlobalScoreSearchAlgorithm : public SearchAlgorithm {
public:
    static constexpr double kNotApplicable = -1e100;
    static const std::vector<std::string>& CVTypeNames();

    std::string className() const override { return "GlobalScoreSearchAlgorithm"; }
    static std::string globalInfo();
    static std::string CVTypeTipText();
    static std::string useProbTipText();

    // The cross-validated accuracy of the network by the configured scheme; the tables are estimated
    // first. 0 after the alert for an unknown scheme; kNotApplicable for a structure the network's
    // estimator cannot take.
    double calcScore(BayesNet& network);
    double leaveOneOutCV(BayesNet& network);
    double kFoldCV(BayesNet& network, long folds);
    double cumulativeCV(BayesNet& network);
    // Where the folds of k-fold cross-validation over n rows end: f * n / k for f = 1 .. k.
    static std::vector<long> foldEnds(long n, long k);
    double accuracyIncrease(const Instance& row);
    // The network's score with the candidate appended to / removed from the node's parents, or with the
    // arc candidate -> node turned round; kNotApplicable when the change does not apply.
    double calcScoreWithExtraParent(long node, long candidate);
    double calcScoreWithMissingParent(long node, long candidate);
    double calcScoreWithReversedParent(long node, long candidate);

    void setUseProb(bool on) { m_bUseProb = on; }
    bool getUseProb() const { return m_bUseProb; }
    void setCVType(int type) {
        if (type >= 0 && type <= 2) m_nCVType = type;
    }
    int getCVType() const { return m_nCVType; }
    void setNetwork(BayesNet* network) { m_BayesNet = network; }

    // -mbc, -S <cross-validation type>, -Q (0/1 scoring).
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // The base keys and "UseProb", "NrOfFolds", "CVType".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // Points the scores at the network and estimates its tables: false, with nothing estimated, when the
    // network's estimator cannot take its structure (it then scores as a change that does not apply).
    bool estimateFor(BayesNet& network);

    BayesNet* m_BayesNet = nullptr;
    bool m_bUseProb = true;
    long m_nNrOfFolds = 10;
    int m_nCVType = 0;
};

}  // namespace norvatek
