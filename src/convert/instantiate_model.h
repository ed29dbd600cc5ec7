// The reaction loop: every edge with a non-zero rate constant becomes one
// process of the model, written from its scenario's template.
#pragma once

#include <string>

#include "convert/model.h"
#include "convert/network_scan.h"
#include "convert/reaction_record.h"
#include "network/network.h"

namespace quorvel {

// Loads the templates (from `templates`, empty: templates/ of the working
// directory), then instantiates every edge of `network` into `model`: its
// body, its process names and its registries.
void instantiateModel(const Network& network, Model& model, const std::string& templates = {});

// instantiateModel of the scan's reading, which gives back the records of
// its edges as it goes. Throws OutsideScan where the document's reading would fail
// (or would fail at a place the scan cannot show); the caller then
// converts from the document.
void instantiateScanned(ScannedNetwork& network, Model& model, const std::string& templates = {});

// The same loop, with the same checks and failures in the same order,
// without templates: it fills the registries and the process names, writes
// no body, and tells `listener` of every edge as it goes.
void recordReactions(const Network& network, Model& model, ReactionListener& listener);

}  // namespace quorvel
