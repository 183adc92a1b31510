// Text, dot-graph and source forms of a tree node's subtree.

#include <numeric>

#include "classifiers/trees/REPTree.h"
#include "classifiers/trees/Tree.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Text.h"

namespace norvatek {

namespace {

std::string twoDecimals(double value) {
    return Utilities::doubleToString(value, 2);
}

std::string bars(long level) {
    std::string out;
    for (long i = 0; i < level; ++i) out += "|   ";
    return out;
}

double sum(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0);
}

}  // namespace

// Gives a node its number before its successors get theirs: from 0, a root with two leaves takes
// 0, 1 and 2, and 3 comes back. toGraph and toSource build names from m_Id, so this has to run
// first; otherwise all nodes keep 0 and their names collide.
long Tree::numberNodes(long next) {
    m_Id = next++;
    for (auto& child : m_Successors) next = child->numberNodes(next);
    return next;
}

std::string Tree::toString(long level, const Tree* parent) const {
    // A leaf's text starts with " : " and so continues its branch's line, while an inner node
    // starts each branch on a new line.
    if (m_Attribute == -1) return leafString(parent);
    const auto& attribute = *m_Info->attributeIndex(m_Attribute);
    std::string out;
    if (attribute.isNominal()) {
        for (std::size_t i = 0; i < m_Successors.size(); ++i)
            out += "\n" + bars(level) + attribute.name() + " = " + attribute.value(static_cast<long>(i)) +
                   m_Successors[i]->toString(level + 1, this);
        return out;
    }
    // Rounded for reading only; rows are divided at the full m_SplitPoint.
    const std::string split = twoDecimals(m_SplitPoint);
    out += "\n" + bars(level) + attribute.name() + " < " + split + m_Successors[0]->toString(level + 1, this);
    out += "\n" + bars(level) + attribute.name() + " >= " + split + m_Successors[1]->toString(level + 1, this);
    return out;
}

std::string Tree::leafString(const Tree* parent) const {
    // A leaf that no training row reached has no probabilities of its own and shows its parent's
    // prediction.
    const auto& probs = probsOr(parent);
    if (nominalClass()) {
        const long best = probs ? Utilities::maxIndex(*probs) : 0;
        // Each pair is total weight, then weight outside the predicted class: grown weights {6, 2}
        // with class 0 predicted give 8 and 2. The second pair does the same for the hold-out
        // weights.
        const double grown = sum(m_Distribution), held = sum(m_HoldOutDist);
        const double grownBest = best < static_cast<long>(m_Distribution.size()) ? m_Distribution[best] : 0.0;
        const double heldBest = best < static_cast<long>(m_HoldOutDist.size()) ? m_HoldOutDist[best] : 0.0;
        return " : " + m_Info->classAttribute()->value(best) + " (" + twoDecimals(grown) + "/" +
               twoDecimals(grown - grownBest) + ") [" + twoDecimals(held) + "/" + twoDecimals(held - heldBest) +
               "]";
    }
    const double predicted = probs ? (*probs)[0] : 0.0;
    // For a numeric class m_Distribution is {summed squared error, weight}, as finishStatistics
    // stores it, so the quotient is the mean squared error. The weight is 0 in a leaf without
    // rows, hence the test before dividing.
    const double weight = m_Distribution[1], heldWeight = m_HoldOutDist[0];
    return " : " + twoDecimals(predicted) + " (" + twoDecimals(weight) + "/" +
           twoDecimals(weight > 0.0 ? m_Distribution[0] / weight : 0.0) + ") [" + twoDecimals(heldWeight) + "/" +
           twoDecimals(heldWeight > 0.0 ? m_HoldOutError / heldWeight : 0.0) + "]";
}

// The num passed in is the last number already used: a root with two leaves called with 0 shows 1,
// 2 and 3 and returns 3. These numbers appear in labels only; statements and edges refer to nodes
// by m_Id.
long Tree::toGraph(std::string& text, long num, const Tree* parent) const {
    const long number = num + 1;
    if (m_Attribute == -1) {
        text += platform::stringWithFormat("N%ld [label=\"%ld%s\"shape=box]\n", m_Id, number,
                                           Utilities::backQuoteChars(leafString(parent)));
        return number;
    }
    const auto& attribute = *m_Info->attributeIndex(m_Attribute);
    text += platform::stringWithFormat("N%ld [label=\"%ld:%s\"]\n", m_Id, number,
                                       Utilities::backQuoteChars(attribute.name()));
    long last = number;
    for (std::size_t i = 0; i < m_Successors.size(); ++i) {
        text += platform::stringWithFormat("N%ld ->N%ld[label=\"", m_Id, m_Successors[i]->m_Id);
        if (attribute.isNominal())
            text += " = " + Utilities::backQuoteChars(attribute.value(static_cast<long>(i)));
        else
            text += (i == 0 ? " < " : " >= ") + twoDecimals(m_SplitPoint);
        text += "\"]\n";
        // Carrying the last number on from one subtree to the next keeps labels distinct across
        // siblings.
        last = m_Successors[i]->toGraph(text, last, this);
    }
    return last;
}

std::string Tree::sourceExpression(long index) const {
    // A negative index asks for the missing-value test, since a missing value is a null entry of
    // the source's argument array.
    if (index < 0) return platform::stringWithFormat("i[%ld] == null", m_Attribute);
    const auto& attribute = *m_Info->attributeIndex(m_Attribute);
    if (attribute.isNominal()) {
        std::string name = attribute.value(index), quoted;
        for (char c : name) {
            // Without the backslash, a quote in a label would end the string literal early.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return platform::stringWithFormat("i[%ld].equals(\"%s\")", m_Attribute, quoted);
    }
    // 17 significant digits reproduce the double exactly, so the source splits where the tree
    // does.
    if (index == 0) return platform::stringWithFormat("((Double) i[%ld]).doubleValue() < %.17g", m_Attribute, m_SplitPoint);
    // Enough for the upper branch, because toSource chains it after the null and "less than"
    // tests.
    return "true";
}

std::pair<std::string, std::string> Tree::toSource(const std::string& className, const Tree* parent,
                                                   REPTree& learner) const {
    // The prediction of a distribution as source text: the first entry (numeric class) or the index of
    // the largest entry (nominal class).
    const auto prediction = [this](const std::optional<std::vector<double>>& probs) -> std::string {
        // Neither the node nor its parent has a distribution.
        if (!probs || probs->empty()) return "Double.NaN";
        if (nominalClass()) return platform::stringWithFormat("%ld", Utilities::maxIndex(*probs));
        return platform::stringWithFormat("%.17g", (*probs)[0]);
    };
    const auto& probs = probsOr(parent);
    if (m_Attribute == -1) return {"    p = " + prediction(probs) + ";\n", ""};

    const long method = learner.nextID() + m_Id;
    const std::string call = platform::stringWithFormat("    p = %s.N%ld(i);\n", className, method);
    // The null test comes first, as the later conditions dereference the entry. A missing value
    // gets this node's own prediction without descending; a label matching no branch leaves p at
    // NaN.
    std::string body = platform::stringWithFormat(
        "  static double N%ld(Object []i) {\n    double p = Double.NaN;\n    /* %s */\n    if (%s) {\n"
        "      p = %s;\n    }",
        method, m_Info->attributeIndex(m_Attribute)->name(), sourceExpression(-1), prediction(probs));
    std::string definitions;
    for (std::size_t i = 0; i < m_Successors.size(); ++i) {
        const Tree& child = *m_Successors[i];
        body += " else if (" + sourceExpression(static_cast<long>(i)) + ") {\n";
        // A leaf is written inline and needs no method; its fallback distribution is this node's.
        if (child.m_Attribute == -1) {
            body += "      p = " + prediction(child.probsOr(this)) + ";\n";
        } else {
            auto [childCall, childDefinitions] = child.toSource(className, this, learner);
            // The call comes indented by four spaces; two more align it with the inlined leaves.
            body += "  " + childCall;
            definitions += childDefinitions;
        }
        body += "    }";
    }
    body += "\n    return p;\n  }\n";
    return {call, body + definitions};
}

}  // namespace norvatek
