/*
 * Builds a reaction's rate as a libSBML math tree. The tree is the product of k, the rate scale
 * and one factor per input. With bounds, it is wrapped in a piecewise that yields the product
 * while a chain of conditions holds and 0 otherwise. Each helper returns a node held by unique_ptr
 * and releases it into the parent that receives it.
 */
#include "sbml/kinetic_law.h"

#include <initializer_list>
#include <string>

namespace quorvel::sbml {
namespace {

using Node = std::unique_ptr<ASTNode>;

Node name(const std::string& id) {
    Node n(new ASTNode(AST_NAME));
    n->setName(id.c_str());
    return n;
}

Node integer(std::int64_t value, const char* units) {
    Node n(new ASTNode(AST_INTEGER));
    n->setValue(static_cast<long>(value));
    n->setUnits(units);
    return n;
}

// The children are already released by the caller and are added in the order given.
Node apply(ASTNodeType_t type, std::initializer_list<ASTNode*> children) {
    Node n(new ASTNode(type));
    for (ASTNode* child : children) n->addChild(child);
    return n;
}

// a becomes the first child and b the second, so relations read a op b.
Node apply(ASTNodeType_t type, Node a, Node b) { return apply(type, {a.release(), b.release()}); }

// Conditions joined two at a time, from the left: libSBML 5.19's own
// evaluator reads only the first two arguments of an n-ary and.
void require(Node& guard, Node condition) {
    // The first condition becomes the guard itself, and each later one wraps it: c1, c2, c3 give
    // and(and(c1, c2), c3).
    guard = guard ? apply(AST_LOGICAL_AND, std::move(guard), std::move(condition)) : std::move(condition);
}

}  // namespace

std::unique_ptr<ASTNode> kineticLaw(const SbmlNetwork& network, const SbmlReaction& reaction, bool bounds) {
    // n-ary, left to right, as the model multiplies: 1.0 * k * scale * ...
    Node product(new ASTNode(AST_TIMES));
    // k and scale come first, so the product reads k * scale * factor1 * factor2 and so on.
    product->addChild(name(reaction.kId).release());
    product->addChild(name(reaction.scaleId).release());
    Node guard;
    for (const SbmlFactor& f : reaction.inputs) {
        const std::string& x = network.species[f.species].id;
        if (f.active) {
            product->addChild(name(x).release());
            // An active input contributes X and requires X > 0, so the product is 0 exactly where
            // this condition fails.
            require(guard, apply(AST_RELATIONAL_GT, name(x), integer(0, itemUnit)));
        } else {
            const std::string& levels = network.levels[f.levels].id;
            // An inactive input contributes levels - X and requires X < levels, which keeps that
            // factor above 0 wherever the guard holds.
            product->addChild(apply(AST_MINUS, name(levels), name(x)).release());
            require(guard, apply(AST_RELATIONAL_LT, name(x), name(levels)));
        }
    }
    // Without bounds, the conditions built so far are dropped with the guard.
    if (!bounds) return product;

    const std::string& out = network.species[reaction.output].id;
    const std::string& levels = network.levels[reaction.outputLevels].id;
    // Each call builds a fresh out + increment tree, because each condition must own its own
    // nodes.
    auto next = [&] { return apply(AST_PLUS, name(out), integer(reaction.increment, itemUnit)); };
    // The output after a firing must stay within 0..levels. With out 3 and increment -4, 3 + -4 >=
    // 0 fails.
    require(guard, apply(AST_RELATIONAL_GEQ, next(), integer(0, itemUnit)));
    require(guard, apply(AST_RELATIONAL_LEQ, next(), name(levels)));
    // This is piecewise(value, condition, otherwise). Here the guard is never empty, because the
    // two bound conditions are always added.
    return apply(AST_FUNCTION_PIECEWISE, {product.release(), guard.release(), integer(0, rateUnit).release()});
}

}  // namespace quorvel::sbml
