/*
 * Builds, binds and evaluates the nodes of an expression tree. A node gets its kind and content
 * from one of the treeNode methods and is then evaluated by name through eval, or by position
 * through evalBound once bindSymbols has filled the slots. Both routes run the same templates; the
 * Leaves type passed to them supplies variable values and decides whether a failure raises an
 * alert. Left-grouped chains of operators are walked in a loop, while other children are reached
 * by recursion.
 */
#include "data/expressions/MathTreeNode.h"

#include "data/Messages.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace norvatek {
namespace {

constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

bool isTrue(double value) {
    return value == 1.0;
}
double truth(bool value) {
    return value ? 1.0 : 0.0;
}

void reportUnknownSymbol(const std::string& name) {
    platform::alert(datamsg::kTransformationError, platform::stringWithFormat(datamsg::kUnknownSymbol, name));
}

// Variables looked up by name, with an alert for every miss.
struct DictionaryLeaves {
    const MathSymbols& symbols;
    double variable(const MathTreeNode& node) const {
        const auto found = symbols.find(node.sval());
        if (found != symbols.end()) return found->second;
        reportUnknownSymbol(node.sval());
        return kQuietNaN;
    }
    double rejected() const {
        platform::alert(datamsg::kTransformationError, datamsg::kUnknownSymbolFunction);
        return kQuietNaN;
    }
};

// Variables read from their bound positions; misses were reported when the tree was bound.
struct BoundLeaves {
    std::span<const double> values;
    double rejected() const { return kQuietNaN; }
};

// The number of children an operator node of this kind needs.
std::size_t childrenNeeded(long type, std::size_t given) {
    // The TT_ kinds, 48 to 51, share m_type with character codes; no operator listed here falls in
    // that range ('/' is 47, '<' is 60).
    switch (type) {
        case MathTreeNode::TT_IFELSE:
            return 3;
        case '!':
            return 1;
        case '-':
            // Any count but one asks for two, so a minus without operands fails the size test in
            // evaluateNode instead of being taken as unary.
            return given == 1 ? 1 : 2;
        case '+':
        case '*':
        case '/':
        case '<':
        case '=':
        case '>':
        case '&':
        case '|':
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// ---- Building ----------------------------------------------------------------------------------------

void MathTreeNode::treeNodeVal(double value) {
    m_type = TT_NUMBER;
    m_nval = value;
}

void MathTreeNode::treeNodeString(std::string name) {
    m_type = TT_VAR;
    m_sval = std::move(name);
}

void MathTreeNode::treeNodeNode(std::unique_ptr<MathTreeNode> child) {
    m_type = '!';
    m_operands.clear();
    m_operands.push_back(std::move(child));
}

void MathTreeNode::treeNodeArray(std::vector<std::unique_ptr<MathTreeNode>> children) {
    m_type = TT_IFELSE;
    m_operands = std::move(children);
}

void MathTreeNode::treeNodeIntegerArray(long kind, std::vector<std::unique_ptr<MathTreeNode>> children) {
    m_type = kind;
    m_operands = std::move(children);
}

void MathTreeNode::treeNodeStringArray(std::string_view name,
                                       std::vector<std::unique_ptr<MathTreeNode>> arguments) {
    const auto found = std::find(funs.begin(), funs.end(), name);
    if (found == funs.end()) {
        platform::alert(datamsg::kTransformationError,
                        platform::stringWithFormat(datamsg::kUnknownFunction, std::string(name)));
        return;
    }
    // The position indexes funs and arity and selects the case in applyFunction, so all three must
    // keep the same order: pow is at 9, arity[9] is 2 and case 9 calls std::pow.
    const auto position = found - funs.begin();
    // Each arity is at least 1, so a call that passes has an operand 0 for evaluateNode to read.
    // Both refusals return before a member changes.
    if (static_cast<long>(arguments.size()) != arity[static_cast<std::size_t>(position)]) {
        platform::alert(datamsg::kTransformationError,
                        platform::stringWithFormat(datamsg::kWrongNumberOfArguments, std::string(name)));
        return;
    }
    m_type = TT_FUN;
    m_nval = static_cast<double>(position);
    m_operands = std::move(arguments);
}

// ---- Evaluation --------------------------------------------------------------------------------------

double MathTreeNode::applyFunction(long position, double x, double y) {
    // Only pow uses y. Arguments outside a function's domain, such as sqrt(-1), give NaN without
    // an alert.
    switch (position) {
        case 0:
            return std::fabs(x);
        case 1:
            return std::sqrt(x);
        case 2:
            return std::log(x);
        case 3:
            return std::exp(x);
        case 4:
            return std::sin(x);
        case 5:
            return std::cos(x);
        case 6:
            return std::tan(x);
        case 7:
            return std::nearbyint(x);  // ties to even in the default rounding mode
        case 8:
            return std::floor(x);
        case 9:
            return std::pow(x, y);
        case 10:
            return std::ceil(x);
        default:
            return kQuietNaN;
    }
}

// Each node's children move to the local list before the node is deleted, so its own destructor
// finds no operands and the call depth stays constant whatever the depth of the tree.
MathTreeNode::~MathTreeNode() {
    std::vector<std::unique_ptr<MathTreeNode>> pending = std::move(m_operands);
    while (!pending.empty()) {
        std::unique_ptr<MathTreeNode> node = std::move(pending.back());
        pending.pop_back();
        if (!node) continue;
        for (auto& child : node->m_operands) pending.push_back(std::move(child));
        node->m_operands.clear();
    }
}

bool MathTreeNode::isChainLink() const {
    return childrenNeeded(m_type, m_operands.size()) == 2 && m_operands.size() >= 2 &&
           m_type != TT_IFELSE && m_operands[0] != nullptr;
}

template <typename Leaves>
double MathTreeNode::evaluate(const Leaves& leaves) const {
    if (!isChainLink()) return evaluateNode(leaves);
    // Down the first operands to the start of the chain, then the operators applied from there up;
    // operands are still evaluated first to last.
    std::vector<const MathTreeNode*> chain;
    const MathTreeNode* node = this;
    // For X-1-1 this collects the outer minus, then the inner one, and stops at X.
    while (node->isChainLink()) {
        chain.push_back(node);
        node = node->m_operands[0].get();
    }
    double value = node->evaluateNode(leaves);
    // Innermost operator first: with X = 5 the value goes 5, 4, 3. Only second operands recurse
    // from here.
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) value = (*link)->combine(value, leaves);
    return value;
}

template <typename Leaves>
double MathTreeNode::combine(double first, const Leaves& leaves) const {
    // A lambda, so that & and | can skip the second operand; a variable missing there is then not
    // looked up and raises no alert.
    const auto second = [&] { return m_operands[1]->evaluate(leaves); };
    switch (m_type) {
        case '&':
            return isTrue(first) ? truth(isTrue(second())) : 0.0;
        case '|':
            return isTrue(first) ? 1.0 : truth(isTrue(second()));
        case '-':
            return first - second();
        case '+':
            return first + second();
        case '*':
            return first * second();
        case '/':
            return first / second();
        case '<':
            return truth(first < second());
        case '=':
            return truth(first == second());
        case '>':
            return truth(first > second());
        default:
            return kQuietNaN;
    }
}

template <typename Leaves>
double MathTreeNode::evaluateNode(const Leaves& leaves) const {
    if (m_type == TT_NUMBER) return m_nval;
    if (m_type == TT_VAR) {
        // The choice is made at compile time because BoundLeaves has no variable method and
        // DictionaryLeaves no values.
        if constexpr (std::is_same_v<Leaves, DictionaryLeaves>) {
            return leaves.variable(*this);
        } else {
            const auto slot = static_cast<std::size_t>(m_slot);
            // The range test gives NaN when the row has fewer values than the name list had,
            // rather than reading past its end.
            return m_slot == kUnbound || slot >= leaves.values.size() ? kQuietNaN : leaves.values[slot];
        }
    }
    if (m_type == TT_FUN) {
        const auto position = static_cast<long>(m_nval);
        const double x = m_operands[0]->evaluate(leaves);
        const double y = m_operands.size() > 1 ? m_operands[1]->evaluate(leaves) : 0.0;
        return applyFunction(position, x, y);
    }
    const std::size_t needed = childrenNeeded(m_type, m_operands.size());
    if (needed == 0 || m_operands.size() < needed) return leaves.rejected();

    // Children are evaluated first to last, and only those the result needs.
    const auto child = [&](std::size_t i) { return m_operands[i]->evaluate(leaves); };
    const double first = child(0);
    switch (m_type) {
        case TT_IFELSE:
            // Only the chosen value is evaluated. A NaN condition is not true and selects the
            // third operand.
            return isTrue(first) ? child(1) : child(2);
        case '!':
            return truth(!isTrue(first));
        case '-':
            return -first;  // the unary form: the two-operand form is a chain link
        default:
            return kQuietNaN;
    }
}

// Misses are reported as they are met, so a variable evaluated twice in the tree alerts twice, and
// again at the next eval.
double MathTreeNode::eval(const MathSymbols& symbols) const {
    return evaluate(DictionaryLeaves{symbols});
}

double MathTreeNode::evalBound(std::span<const double> values) const {
    return evaluate(BoundLeaves{values});
}

// Alerts follow the complete walk, one per distinct name; the variables that were found stay
// usable when the result is false.
bool MathTreeNode::bindSymbols(std::span<const std::string> names) {
    std::vector<std::string> unknown;
    bindSymbols(names, unknown);
    for (const auto& name : unknown) reportUnknownSymbol(name);
    return unknown.empty();
}

void MathTreeNode::bindSymbols(std::span<const std::string> names, std::vector<std::string>& unknown) {
    // Depth first, first operand first, without recursion.
    std::vector<MathTreeNode*> pending{this};
    while (!pending.empty()) {
        MathTreeNode* node = pending.back();
        pending.pop_back();
        if (node->m_type == TT_VAR) {
            // With names X, Y the variable Y gets slot 1; a repeated name resolves to its first
            // position. Binding again overwrites the slots.
            const auto found = std::find(names.begin(), names.end(), node->m_sval);
            node->m_slot = found == names.end() ? kUnbound : static_cast<long>(found - names.begin());
            if (node->m_slot == kUnbound &&
                std::find(unknown.begin(), unknown.end(), node->m_sval) == unknown.end()) {
                unknown.push_back(node->m_sval);
            }
        }
        // Pushed in reverse because the list is taken from its back: for X+Y, X comes off first
        // and unknown names are listed in reading order.
        for (auto child = node->m_operands.rbegin(); child != node->m_operands.rend(); ++child)
            if (*child) pending.push_back(child->get());
    }
}

}  // namespace norvatek
