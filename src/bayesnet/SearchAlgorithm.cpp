#include "bayesnet/SearchAlgorithm.h"

#include "bayesnet/BIFReader.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

namespace norvatek {

void SearchAlgorithm::buildStructure(BayesNet& network, const InstancesDataset& data) {
    const long attributes = data.numAttributes();
    if (m_sInitialBIFFile && !m_sInitialBIFFile->empty()) {
        BIFReader reader;
        // A refused file (unreadable, cut short, cyclic, ...) has been named in the reader's alert; searching
        // from a structure that is not the user's would pass for a result.
        if (!reader.processFile(*m_sInitialBIFFile)) throw InitialNetworkRefused(reader.getOutputResults());
        for (long i = 0; i < attributes; ++i) {
            const long b = reader.getNode(network.getNodeName(i));
            if (b < 0) continue;  // the reader has said so; no arcs for this node
            for (long j = 0; j < reader.getNrOfParents(b); ++j) {
                const std::string parent = reader.getNodeName(reader.getParent(b, j));
                long k = 0;
                while (k < network.getNrOfNodes() && network.getNodeName(k) != parent) ++k;
                if (k < network.getNrOfNodes())
                    network.getParentSet(i).addParent(k, data);
                else
                    outputResults += platform::stringWithFormat(bayesmsg::kNodeIgnored, parent);
            }
        }
    } else if (m_bInitAsNaiveBayes) {
        const long c = data.classIndex();
        for (long i = 0; i < attributes; ++i)
            if (i != c && c >= 0) network.getParentSet(i).addParent(c, data);
    }
    search(network, data);
    if (m_bMarkovBlanketClassifier) doMarkovBlanketCorrection(network, data);
}

bool SearchAlgorithm::isArc(const BayesNet& network, long head, long tail) {
    return network.getParentSet(head).contains(tail);
}

namespace {

// Whether the nodes can be ordered so that every node comes after its parents; `ignoredParent` of
// `ignoredHead` does not count (an arc taken as already reversed).
bool acyclic(const BayesNet& network, long n, long ignoredHead, long ignoredParent) {
    std::vector<char> done(static_cast<std::size_t>(n), 0);
    for (long pass = 0; pass < n; ++pass) {
        bool found = false;
        for (long i = 0; i < n && !found; ++i) {
            if (done[static_cast<std::size_t>(i)]) continue;
            bool ready = true;
            const ParentSet& parents = network.getParentSet(i);
            for (long p = 0; p < parents.getNrOfParents() && ready; ++p) {
                const long parent = parents.getParent(p);
                if (i == ignoredHead && parent == ignoredParent) continue;
                if (!done[static_cast<std::size_t>(parent)]) ready = false;
            }
            if (ready) {
                done[static_cast<std::size_t>(i)] = 1;
                found = true;
            }
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

bool SearchAlgorithm::addArcMakesSense(BayesNet& network, const InstancesDataset& data, long head,
                                       long tail) {
    if (head == tail || isArc(network, head, tail)) return false;
    ParentSet& parents = network.getParentSet(head);
    parents.addParent(tail, data);
    const bool ok = acyclic(network, data.numAttributes(), -1, -1);
    parents.deleteLastParent(data);
    return ok;
}

bool SearchAlgorithm::reverseArcMakesSense(BayesNet& network, const InstancesDataset& data, long head,
                                           long tail) {
    if (head == tail || !isArc(network, head, tail)) return false;
    ParentSet& parents = network.getParentSet(tail);
    parents.addParent(head, data);
    const bool ok = acyclic(network, data.numAttributes(), head, tail);
    parents.deleteLastParent(data);
    return ok;
}

void SearchAlgorithm::doMarkovBlanketCorrection(BayesNet& network, const InstancesDataset& data) {
    const long c = data.classIndex();
    if (c < 0) return;
    // The class with all its ancestors.
    ParentSet ancestors;
    ancestors.addParent(c, data);
    for (bool grown = true; grown;) {
        grown = false;
        const long members = ancestors.getNrOfParents();
        for (long m = 0; m < members; ++m) {
            const ParentSet& parents = network.getParentSet(ancestors.getParent(m));
            for (long p = 0; p < parents.getNrOfParents(); ++p)
                if (!ancestors.contains(parents.getParent(p))) {
                    ancestors.addParent(parents.getParent(p), data);
                    grown = true;
                }
        }
    }
    const long attributes = data.numAttributes();
    for (long a = 0; a < attributes; ++a) {
        if (a == c) continue;
        bool inBlanket = network.getParentSet(a).contains(c) || network.getParentSet(c).contains(a);
        for (long k = 0; k < attributes && !inBlanket; ++k)
            inBlanket = network.getParentSet(k).contains(a) && network.getParentSet(k).contains(c);
        if (inBlanket) continue;
        if (ancestors.contains(a)) {
            if (network.getParentSet(c).getCardinalityOfParents() <= 1023)
                network.getParentSet(c).addParent(a, data);
        } else {
            network.getParentSet(a).addParent(c, data);
        }
    }
}

bool SearchAlgorithm::stopRequestedInSearch() {
    if (!platform::pollStopRequest()) return false;
    platform::logWarning("{}", bayesmsg::kSearchStopped);
    platform::setMessage(bayesmsg::kSearchStopped);
    return true;
}

std::string SearchAlgorithm::maxNrOfParentsTipText() {
    return "Set the maximum number of parents a node in the Bayes net can have. When initialized as Naive "
           "Bayes, "
           "setting this parameter to 1 results in a Naive Bayes classifier. When set to 2, a Tree Augmented "
           "Bayes Network (TAN) is learned, and when set >2, a Bayes Net Augmented Bayes Network (BAN) is "
           "learned. By setting it to a value much larger than the number of nodes in the network (the "
           "default "
           "of 100000 pretty much guarantees this), no restriction on the number of parents is enforced";
}

std::string SearchAlgorithm::startAsNaiveBayesTipText() {
    return "When set to true (default), the initial network used for structure learning is a Naive Bayes "
           "Network, that is, a network with an arrow from the classifier node to each other node. When set "
           "to "
           "false, an empty network is used as initial network structure";
}

std::string SearchAlgorithm::markovBlanketClassifierTipText() {
    return "When set to true (default is false), after a network structure is learned a Markov Blanket "
           "correction is applied to the network structure. This ensures that all nodes in the network are "
           "part of the Markov blanket of the classifier node.";
}

std::shared_ptr<SearchAlgorithm> SearchAlgorithm::clone() const {
    return platform::copyByArchiving<SearchAlgorithm>(*this);
}

void SearchAlgorithm::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_nMaxNrOfParents, "MaxNrOfParents");
    coder.encodeBool(m_bInitAsNaiveBayes, "InitAsNaiveBayes");
    coder.encodeBool(m_bMarkovBlanketClassifier, "MarkovBlanketClassifier");
    if (m_sInitialBIFFile) coder.encodeString(*m_sInitialBIFFile, "InitialBIFFile");
}

void SearchAlgorithm::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_nMaxNrOfParents = coder.containsValueForKey("MaxNrOfParents") ? coder.decodeInt("MaxNrOfParents") : 1;
    m_bInitAsNaiveBayes =
        coder.containsValueForKey("InitAsNaiveBayes") ? coder.decodeBool("InitAsNaiveBayes") : true;
    m_bMarkovBlanketClassifier = coder.decodeBool("MarkovBlanketClassifier");
    m_sInitialBIFFile.reset();
    if (coder.containsValueForKey("InitialBIFFile")) m_sInitialBIFFile = coder.decodeString("InitialBIFFile");
}

}  // namespace norvatek
