// The text of a simulate answer, which is printed expression by
// expression (each with all its runs) while the runs come run by run:
// each expression's lines are kept in memory up to a limit, and beyond it
// moved to a temporary file of their own, so that many long runs take
// bounded memory; write() then copies them out in order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel::stochastic {

class ExpressionText {
public:
    // `limit`: the bytes kept in memory for all the expressions together.
    ExpressionText(std::size_t expressions, std::size_t limit = std::size_t{16} << 20);

    // The text for expression e; call keep(e) after adding to it.
    std::string& text(std::size_t e) { return parts_[e].memory; }
    // Throws Failure (Output) when the temporary file cannot be written.
    void keep(std::size_t e);

    // Expression e's text: what was moved to its file, then the rest.
    void write(std::size_t e, std::ostream& out);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    struct Part {
        std::string memory;
        std::unique_ptr<std::FILE, Closer> file;
    };
    std::vector<Part> parts_;
    std::size_t limit_;  // per expression
};

}  // namespace quorvel::stochastic
