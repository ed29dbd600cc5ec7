/*
 * Parses and expands parameter scans. parseScan checks a NAME=FROM:TO:POINTS:SPACING text and
 * rejects it at once if any of its points would fail as a value change. scanPoints spaces the
 * values linearly or logarithmically. scanConditions takes the product of several scans, each
 * combination a condition carrying one value change per scan and an id listing them.
 */
#include "experiment/scan.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "network/numbers.h"
#include "network/value_target.h"

namespace quorvel {
namespace {

[[noreturn]] void usage(std::string_view option, std::string_view text, const std::string& message) {
    throw Failure(FailureCause::Usage, std::string(option) + " \"" + std::string(text) + "\": " + message);
}

// Keeps empty parts and always returns at least one: "a::b" gives a, an empty part and b.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A scan point goes through the same parser as a hand-written NAME=VALUE change, so both are held
// to the same rules.
ValueChange changeAt(const Scan& scan, double value) {
    return parseValueChange(scan.name.text() + "=" + shortestText(value));
}

}  // namespace

Scan parseScan(std::string_view text, const Node* network, std::string_view option) {
    std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        usage(option, text, "a scan is NAME=FROM:TO:POINTS:log (or lin), as in e14.k=0.001:0.1:20:log");
    Scan scan;
    try {
        scan.name = parseValueName(text.substr(0, equals));
        if (network) findValue(scan.name, network);
    } catch (const Failure& e) {
        usage(option, text, e.what());
    }
    std::vector<std::string_view> parts = split(text.substr(equals + 1), ':');
    // Exactly four parts; a missing or extra colon fails here.
    if (parts.size() != 4) usage(option, text, "a scan's range is FROM:TO:POINTS:log (or lin)");
    std::string from(trimmed(parts[0])), to(trimmed(parts[1])), points(trimmed(parts[2]));
    Reading a = readNumber(from.c_str()), b = readNumber(to.c_str()), n = readNumber(points.c_str());
    if (!a.whole() || !b.whole() || !std::isfinite(a.value) || !std::isfinite(b.value))
        usage(option, text, "the range's ends must be numbers, as 0.001 and 0.1");
    if (!n.whole() || n.value != std::floor(n.value) || n.value < 2 || n.value > 100000)
        usage(option, text, "the number of points must be a whole number from 2 to 100000");
    std::string_view spacing = trimmed(parts[3]);
    if (spacing != "log" && spacing != "lin") usage(option, text, "the spacing must be log or lin");
    scan.from = a.value;
    scan.to = b.value;
    scan.points = static_cast<int>(n.value);
    scan.log = spacing == "log";
    // The logarithms of both ends must exist.
    if (scan.log && (scan.from <= 0 || scan.to <= 0)) usage(option, text, "a log scan's ends must be above 0");
    try {
        // Every point, so that a scan of levels cannot stop half-way at 2.5.
        for (double value : scanPoints(scan)) changeAt(scan, value);
    } catch (const Failure& e) {
        usage(option, text, e.what());
    }
    return scan;
}

std::vector<double> scanPoints(const Scan& scan) {
    std::vector<double> points;
    int last = scan.points - 1;
    for (int i = 0; i <= last; ++i) {
        // Parsing guarantees points >= 2, so last >= 1 and t runs from 0 to 1 without dividing by
        // zero.
        double t = static_cast<double>(i) / last;
        // A log scan from 0.001 to 0.1 with 3 points gives 0.001, 0.01 and 0.1; a lin scan from 0
        // to 1 with 5 points gives steps of 0.25.
        double value = scan.log ? std::exp(std::log(scan.from) + t * (std::log(scan.to) - std::log(scan.from)))
                                : scan.from + t * (scan.to - scan.from);
        // Twelve significant digits: a log scan's 0.010000000000000004 is the
        // 0.01 its user means, in the value set and in the condition's name.
        char text[32];
        std::snprintf(text, sizeof text, "%.12g", value);
        value = std::strtod(text, nullptr);
        // The ends are the user's own numbers, untouched by the exp and log round trip.
        points.push_back(i == 0 ? scan.from : i == last ? scan.to : value);
    }
    return points;
}

std::vector<Condition> scanConditions(const std::vector<Scan>& scans) {
    // Starting from one empty condition, each scan multiplies the list: scans of 3 and 2 points
    // give 6 conditions, with the first scan varying slowest and ids joining NAME=VALUE pairs with
    // commas.
    std::vector<Condition> grid{Condition{}};
    for (const Scan& scan : scans) {
        std::vector<Condition> next;
        for (const Condition& base : grid) {
            for (double value : scanPoints(scan)) {
                Condition condition = base;
                ValueChange change = changeAt(scan, value);
                condition.id += (condition.id.empty() ? "" : ",") + change.name.text() + "=" + change.value;
                condition.changes.push_back(std::move(change));
                next.push_back(std::move(condition));
            }
        }
        grid = std::move(next);
    }
    // With no scans the lone empty condition is dropped, so the result is empty.
    if (scans.empty()) grid.clear();
    return grid;
}

}  // namespace quorvel
