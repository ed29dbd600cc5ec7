/*
 * Chooses the cy:targetArrow number for one edge, records it as an edit, and explains each choice
 * in the import report. A shape that arrowNumber knows wins; otherwise the sign of the increment
 * picks 6 or 15; an edge with neither is left alone.
 */
#include "import/edge_arrows.h"

#include <string>

#include "base/printable.h"
#include "import/markup_insertion.h"
#include "network/arrow_shapes.h"
#include "network/attribute_lookup.h"
#include "network/element_description.h"
#include "network/reaction_rules.h"

namespace quorvel {

void giveArrow(const LoadedText& text, const Node* edge, std::vector<Edit>& edits, ImportReport& report) {
    const Node* first = edge->first_node();
    const Node* graphics = firstGraphics(first);
    // An edge that already carries the attribute is left untouched and gets no note.
    if (graphics && getAttribute("cy:targetArrow", graphics)) return;

    const char* shape = graphics ? getAtt("EDGE_TARGET_ARROW_SHAPE", graphics->first_node()) : nullptr;
    const char* increment = getAtt("increment", first);
    const std::string what = describeElement(edge);
    const char* number = shape ? arrowNumber(shape) : nullptr;
    std::string reason;

    if (number) {
        reason = "from its target arrow shape \"" + printable(shape) + "\"";
        // Only 6 counts as an activation, so any other known number, 15 for example, clashes with
        // an increment above 0.
        bool activation = sameText(number, "6");
        if (increment && activation != isIncrease(increment))
            report.warn(startOf(edge), what + ": its target arrow shape \"" + printable(shape) + "\" makes it " +
                                           (activation ? "an activation" : "no activation") +
                                           " but its increment \"" + printable(increment) + "\" is " +
                                           (activation ? "not above 0" : "above 0") +
                                           ": the converter will reject it");
    } else {
        std::string because = !shape ? "it has no target arrow shape"
                              : sameText(shape, "NONE")
                                  ? "its target arrow shape is \"NONE\""
                                  : "its target arrow shape \"" + printable(shape) + "\" has no number";
        if (!increment) {
            // The converter skips an edge whose "k" reads as 0 before it
            // looks at its arrow (--skip-unannotated writes such edges).
            const char* k = getAtt("k", first);
            // strtod also reads text with no number as 0.0, so such a "k" is skipped silently too.
            if (k && std::strtod(k, nullptr) == 0.0) return;
            report.warn(startOf(edge), what + ": " + because +
                                           " and it has no \"increment\" entry: no \"cy:targetArrow\" added");
            return;
        }
        number = isIncrease(increment) ? "6" : "15";
        reason = "from its increment \"" + printable(increment) + "\", as " + because;
    }

    // With a graphics child the attribute is appended to it; without one, a self-closing graphics
    // child holding only the attribute becomes the edge's first child.
    if (graphics) edits.push_back(appendAttribute(text, graphics, "cy:targetArrow", number));
    else edits.push_back(insertFirstChild(text, edge, std::string("<graphics cy:targetArrow=\"") + number + "\"/>"));
    ++report.arrowsAdded;
    std::string message = what + ": \"cy:targetArrow\" \"" + number + "\" added" +
                          (graphics ? "" : " in a new \"graphics\" child") + ", " + reason;
    // A shape the 2.x series had no number for is a guess worth a warning.
    bool guessed = shape && !arrowNumber(shape) && !sameText(shape, "NONE");
    if (guessed) report.warn(startOf(edge), message);
    else report.note(startOf(edge), message);
}

}  // namespace quorvel
