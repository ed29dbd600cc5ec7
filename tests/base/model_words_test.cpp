/*
 * Checks two separate lookups for each word: modelWordOf, which sorts it into a ModelWord kind,
 * and opensQuery, which tells whether the word starts a query. The rows show that the two do not
 * follow from each other: "sup" opens a query but is free as a name, while "deadlock" is a query
 * keyword that does not open one. Matching is case-sensitive, as the "int" and "Int" rows show.
 */
#include "base/model_words.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace quorvel::test {
namespace {

// kind and opensQuery are each compared on their own, so a row can be right on one and wrong on
// the other.
struct WordCase {
    const char* what;
    const char* word;
    ModelWord kind;
    bool opensQuery;
};

std::ostream& operator<<(std::ostream& os, const WordCase& c) { return os << c.what; }

class ModelWordTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(ModelWordTest, sortsTheWordAsTheModelCheckerTakesIt) {
    const WordCase& c = GetParam();
    EXPECT_EQ(modelWordOf(c.word), c.kind) << c.word;
    EXPECT_EQ(opensQuery(c.word), c.opensQuery) << c.word;
}

// Rows of kind None are words that must stay usable as names, such as a single capital or a name
// written in capitals.
INSTANTIATE_TEST_SUITE_P(
    Words, ModelWordTest,
    ::testing::Values(WordCase{"keyword", "int", ModelWord::Keyword, false},
                      WordCase{"upper-case keyword", "IO", ModelWord::Keyword, false},
                      WordCase{"function", "random_weibull", ModelWord::Function, false},
                      WordCase{"constant", "INT32_MAX", ModelWord::BuiltinName, false},
                      WordCase{"type", "uint8_t", ModelWord::BuiltinName, false},
                      WordCase{"query keyword that opens a query", "simulate", ModelWord::QueryKeyword, true},
                      WordCase{"query keyword inside a query", "deadlock", ModelWord::QueryKeyword, false},
                      WordCase{"opens a query, free as a name", "sup", ModelWord::None, true},
                      WordCase{"documented but accepted", "rate", ModelWord::None, false},
                      WordCase{"single capital", "E", ModelWord::None, false},
                      WordCase{"case matters", "Int", ModelWord::None, false},
                      WordCase{"protein name", "ERK", ModelWord::None, false}),
    rowName<WordCase>);

}  // namespace
}  // namespace quorvel::test
