// What a program has to say about a network it read (quorvel-check's
// problems, quorvel-import's changes): findings as values, each with its
// place in the input, and the collector one run fills.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "xml/xml.h"

namespace quorvel {

struct Note {
    const char* where;  // into the input's bytes, or null for no place
    std::string message;
};

struct Finding {
    const char* where;    // into the input's bytes, or null for no place
    Severity severity;
    const Node* element;  // the node, edge or graph it is about, or null
    std::string message;
    std::vector<Note> notes;

    Finding& note(const char* at, std::string text) {
        notes.push_back(Note{at, std::move(text)});
        return *this;
    }
};

// For quorvel-check an error is what the converter stops on, or a model
// the model checker rejects, and a warning what both accept but is very
// likely a mistake; quorvel-import notes each change it makes and warns of
// each guess.
class Findings {
public:
    Finding& error(const char* where, const Node* element, std::string message) {
        return add(where, Severity::Error, element, std::move(message));
    }
    Finding& warning(const char* where, const Node* element, std::string message) {
        return add(where, Severity::Warning, element, std::move(message));
    }
    Finding& note(const char* where, const Node* element, std::string message) {
        return add(where, Severity::Note, element, std::move(message));
    }

    // Adds the findings of `more`, as if they had been made here.
    void append(const Findings& more);

    // By place in the file; those without a place first; findings at one
    // place keep the order they were made in.
    std::vector<const Finding*> inFileOrder() const;

    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }
    bool empty() const { return findings_.empty(); }

private:
    Finding& add(const char* where, Severity severity, const Node* element, std::string message);

    std::deque<Finding> findings_;  // references to them stay valid
    std::size_t errors_ = 0;
    std::size_t warnings_ = 0;
};

}  // namespace quorvel
