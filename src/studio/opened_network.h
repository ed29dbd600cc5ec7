// A network the studio has open: the file as opened and in the converter's
// dialect (through the import layer when the editor's 3.x release saved
// it), and, for the values changed in the page so far, the changed
// document, what the checker finds in it, the drawing the page shows and
// the model converted in memory and compiled for runs and queries. Each
// edit makes a new OpenedNetwork; none is changed once made, so runs still
// going on an earlier one can keep it alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "experiment/condition_model.h"
#include "network/value_change.h"
#include "verify/model/model.h"

namespace quorvel::studio {

// What stays the same through every edit of one opening.
struct OpenedFile {
    std::string name;       // the file's name, for titles and diagnostics
    std::string relative;   // inside the opened folder; empty for a file sent by the page
    std::string original;   // the bytes as opened
    std::string bytes;      // in the converter's dialect: `original` unless imported
    bool imported = false;  // a 3.x file, brought into the dialect by the import layer
    std::string importNotes;                  // JSON: what the import changed
    std::vector<std::string> errors;          // the checker's error messages before any change
};

struct OpenedNetwork {
    std::shared_ptr<const OpenedFile> file;
    std::vector<ValueChange> changes;         // as made in the page, one per value
    std::unique_ptr<ConditionModel> condition;  // null when the conversion failed
    std::string conversionError;              // then why, in the converter's or reader's words
    std::string json;                         // the drawing, findings and notes, for the page
    std::vector<std::string> edgeProcesses;   // per edge as the converter lists them: its process, or empty
    std::vector<std::string> reactants;       // the model's reactant variables, in the order of `json`'s "reactants"
    double horizon = 100;                     // of the converter's simulate query

    const verify::Model* model() const { return condition ? &condition->compiled : nullptr; }
};

// Reads the bytes as the experiment layer reads a network file. Never
// throws for what the bytes hold (an unreadable file is then a finding of
// the checker); only memory escapes.
std::shared_ptr<const OpenedFile> loadOpenedFile(std::string name, std::string relative, std::string bytes);

// The file with `changes` applied, converted with the templates of
// `templates`. Without changes it never throws for what the file holds.
// With changes it throws Failure (Content) with the converter's, the
// reader's or the checker's message when they make the network invalid:
// the page then keeps the network as it was.
std::shared_ptr<const OpenedNetwork> openNetwork(std::shared_ptr<const OpenedFile> file, std::vector<ValueChange> changes,
                                                 const std::string& templates);

// The file as opened with only the changed values different: what saving
// writes. Throws Failure as NetworkEdit does.
std::string changedFile(const OpenedFile& file, const std::vector<ValueChange>& changes);

}  // namespace quorvel::studio
