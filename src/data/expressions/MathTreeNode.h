#pragma once
// One node of a parsed mathematical expression: a number, a variable, a call of one of eleven functions,
// a conditional, or an operator (arithmetic, comparison, and, or, not) with its operands as children.
// A tree is evaluated against a dictionary of variable values, or, for evaluation row after row, bound
// once to an ordered list of variable names and evaluated against an array of values in that order.
//
// Truth values are doubles: exactly 1.0 is true, everything else (NaN included) is false; tests give
// 1.0 or 0.0.

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

// Variable name -> value.
using MathSymbols = std::map<std::string, double, std::less<>>;

class MathTreeNode {
public:
    static constexpr long TT_NUMBER = 48;
    static constexpr long TT_VAR = 49;
    static constexpr long TT_FUN = 50;
    static constexpr long TT_IFELSE = 51;
    // Function names; a function node keeps the position of its name in `nval`.
    static constexpr std::array<std::string_view, 11> funs = {"abs", "sqrt", "log",   "exp", "sin", "cos",
                                                              "tan", "rint", "floor", "pow", "ceil"};
    static constexpr std::array<long, 11> arity = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1};

    MathTreeNode() = default;
    // Frees the tree without recursion: a long sum is a chain as deep as it has terms.
    ~MathTreeNode();
    MathTreeNode(MathTreeNode&&) = default;
    MathTreeNode& operator=(MathTreeNode&&) = default;

    // ---- Initializing messages --------------------------------------------------------------------
    // A number.
    void treeNodeVal(double value);
    // A variable named `name` (case kept).
    void treeNodeString(std::string name);
    // "not" of the child.
    void treeNodeNode(std::unique_ptr<MathTreeNode> child);
    // A conditional: condition, value if true, value if false.
    void treeNodeArray(std::vector<std::unique_ptr<MathTreeNode>> children);
    // An operator node of the kind (the operator's character code) with these operands.
    void treeNodeIntegerArray(long kind, std::vector<std::unique_ptr<MathTreeNode>> children);
    // A call of the named function (exact, case-sensitive name). An unknown name or a wrong number of
    // arguments is reported ("Transformation Error") and leaves the node of kind 0, which evaluates to NaN.
    void treeNodeStringArray(std::string_view name, std::vector<std::unique_ptr<MathTreeNode>> arguments);

    // ---- Evaluation ---------------------------------------------------------------------------------
    // Evaluates against the dictionary. A variable that is not in it is reported ("Unknow Symbol ...")
    // and gives NaN, as does a rejected function call ("Unknow Symbol Function").
    double eval(const MathSymbols& symbols) const;
    // Binds every variable of the tree to its position in `names`. A variable that is not among them is
    // reported once here ("Unknow Symbol ...") and evaluates to NaN. Returns true when all were found.
    bool bindSymbols(std::span<const std::string> names);
    // Evaluates a bound tree with values[i] the value of names[i]; no look-up by name, no alert.
    double evalBound(std::span<const double> values) const;

    // ---- Fields -----------------------------------------------------------------------------------
    long type() const { return m_type; }
    double nval() const { return m_nval; }
    const std::string& sval() const { return m_sval; }
    const std::vector<std::unique_ptr<MathTreeNode>>& operands() const { return m_operands; }

private:
    static constexpr long kUnbound = -1;

    template <typename Leaves>
    double evaluate(const Leaves& leaves) const;
    // Evaluation of a node that is not a link of a left-grouping chain.
    template <typename Leaves>
    double evaluateNode(const Leaves& leaves) const;
    // A two-operand operator node: chains of them (X+1+1+...) are walked without recursion.
    bool isChainLink() const;
    // The node's operator applied to the value of its first operand and (when needed) its second.
    template <typename Leaves>
    double combine(double first, const Leaves& leaves) const;
    static double applyFunction(long position, double x, double y);
    void bindSymbols(std::span<const std::string> names, std::vector<std::string>& unknown);

    long m_type = 0;
    double m_nval = 0.0;
    std::string m_sval;
    std::vector<std::unique_ptr<MathTreeNode>> m_operands;
    long m_slot = kUnbound;  // position of a variable in the bound name list
};

}  // namespace norvatek
