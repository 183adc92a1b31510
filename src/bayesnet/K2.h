#pragma once
// K2: under a fixed order of the variables (the class first, then the others in index order, or a random
// order), each variable takes as parents, one at a time, the earlier variable that raises its score most,
// until none does or it has the maximum number of parents. Arcs run from earlier to later variables, so
// the network stays acyclic. K2 scores a node locally; K2Global scores the whole network by
// cross-validation.

#include "bayesnet/ScoreSearch.h"

namespace norvatek {

// The options and the variable order K2 and K2Global share.
struct K2Settings {
    bool m_bRandomOrder = false;

    static std::vector<Option> listOptions();
    // -R, -N, -P (100000 when absent) into the search.
    void setOptions(SearchAlgorithm& search, std::vector<std::string>& options);
    std::vector<std::string> getOptions(const SearchAlgorithm& search) const;
    // The class first, then the other attributes; shuffled with the class kept first under the naive
    // Bayes start when the order is random.
    std::vector<long> order(const SearchAlgorithm& search, const InstancesDataset& data) const;
};

class K2 : public LocalScoreSearchAlgorithm {
public:
    std::string className() const override { return "K2"; }
    static std::string globalInfo();
    static std::string randomOrderTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    void setRandomOrder(bool on) { m_settings.m_bRandomOrder = on; }
    bool getRandomOrder() const { return m_settings.m_bRandomOrder; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // Every setting, "RandomOrder" included.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    K2Settings m_settings;
};

class K2Global : public GlobalScoreSearchAlgorithm {
public:
    std::string className() const override { return "K2Global"; }

    void search(BayesNet& network, const InstancesDataset& data) override;
    void setRandomOrder(bool on) { m_settings.m_bRandomOrder = on; }
    bool getRandomOrder() const { return m_settings.m_bRandomOrder; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    K2Settings m_settings;
};

}  // namespace norvatek
