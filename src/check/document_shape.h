// The shape of the document as the converter reads it: whether it holds a
// top-level graph at all, nodes and edges it never reaches, the graph's
// time settings, and whether any reaction is left for the model.
#pragma once

#include "base/source.h"
#include "network/finding.h"
#include "check/reactions.h"
#include "network/network.h"
#include "xml/xml.h"

namespace quorvel::check {

// Before the reactions: what stops the converter from reading anything,
// and what it never reads. `network` is the converter's reading of it.
void checkDocumentShape(const Source& source, const Document& document, const Network& network,
                        Findings& findings);

// The two settings of every top-level graph that carries them.
void checkSettings(const Node* firstTop, Findings& findings);

// After the reactions: a model without processes, which the model checker
// rejects.
void checkSomethingConverts(const Node* firstTop, const Network& network, const ReactionUse& use,
                            Findings& findings);

}  // namespace quorvel::check
