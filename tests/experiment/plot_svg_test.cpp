// The time-course and dose-response plots as gnuplot draws them, read
// back from the SVG: the panels, the series' names, each axis's range and
// where the data points sit (in data units, through the axes' own ticks).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/source.h"
#include "experiment/plots.h"
#include "xml/parse.h"

namespace quorvel::experiment {
namespace {

// What one panel of the SVG shows.
struct Panel {
    // Each tick's label read as a number, paired with the x of its tick mark; yTicks pair the
    // label with the mark's y.
    std::vector<std::pair<double, double>> xTicks;  // (value, pixel)
    std::vector<std::pair<double, double>> yTicks;
    std::vector<std::string> series;                // the legend's names, in order
    std::map<std::string, std::vector<std::pair<double, double>>> points;  // series -> pixels of its points
};

// All character data under n, depth first, including the text inside child elements.
std::string text(const Node* n) {
    std::string all;
    for (const Node* c = n->first_node(); c; c = c->next_sibling()) all += isElement(c) ? text(c) : std::string(c->value());
    return all;
}

// The named attribute's value, or null when n has no such attribute.
const char* attribute(const Node* n, const char* name) {
    for (const Attribute* a = n->first_attribute(); a; a = a->next_attribute())
        if (hasName(a, name)) return a->value();
    return nullptr;
}

// The first coordinate pair after "M" in a path, or in translate(...).
bool firstPair(const char* from, const char* mark, double& x, double& y) {
    // A missing attribute gives false.
    if (!from) return false;
    const char* at = std::strstr(from, mark);
    // Both numbers must be read; a mark with no pair after it gives false.
    return at && std::sscanf(at + std::strlen(mark), "%lf,%lf", &x, &y) == 2;
}

// Walks the SVG in document order, holding the last path seen as a possible tick mark and turning
// each numeric label after it into a tick; groups whose id starts with gnuplot_plot_ are read as
// plots, and each new panel name among them starts a panel.
class SvgReader {
public:
    std::vector<Panel> panels;

    void walk(const Node* n) {
        for (const Node* c = n->first_node(); c; c = c->next_sibling()) {
            if (!isElement(c)) continue;
            const char* id = attribute(c, "id");
            // A plot group is read whole and is not walked for ticks.
            if (hasName(c, "g") && id && std::strncmp(id, "gnuplot_plot_", 13) == 0) {
                plot(c, id);
                continue;
            }
            if (hasName(c, "path")) {
                // The path's d attribute is held as the tick mark of the next label.
                lastTick_ = attribute(c, "d");
            } else if (hasName(c, "g") && attribute(c, "text-anchor")) {
                const std::string anchor = attribute(c, "text-anchor");
                const std::string label = text(c);
                char* end = nullptr;
                const double value = std::strtod(label.c_str(), &end);
                double x, y;
                // A label counts as a tick only when its whole text is a number and a path came
                // before it, so titles and other words are passed over.
                if (end != label.c_str() && *end == '\0' && firstPair(lastTick_, "M", x, y)) {
                    // A label anchored at its end is a y-axis label, so the mark's y is kept; a
                    // centred one is an x-axis label, so its x is kept.
                    if (anchor == "end") pending_.yTicks.push_back({value, y});
                    else if (anchor == "middle") pending_.xTicks.push_back({value, x});
                }
                // Each mark serves at most one label.
                lastTick_ = nullptr;
            }
            // Recurses into every element that is not a plot group, label groups included.
            walk(c);
        }
    }

private:
    void plot(const Node* g, const char* id) {
        // The panel name is what follows the leading run of characters from the set
        // "gnuplot_plot_0123456789", so plots of one panel share it.
        const std::string panel = std::string(id).substr(std::string(id).find_first_not_of("gnuplot_plot_0123456789"));
        if (panel != currentPanel_) {
            currentPanel_ = panel;
            // Ticks read before a panel's first plot group are taken as that panel's ticks.
            panels.push_back(pending_);
            pending_ = Panel{};
        }
        Panel& p = panels.back();
        std::string name;
        std::vector<std::pair<double, double>> points;
        collect(g, name, points);
        // A plot with no legend text adds no series, and its points, if any, go under the empty
        // name.
        if (!name.empty()) p.series.push_back(name);
        if (!points.empty()) p.points[name] = points;
    }
    // Text anywhere in the group becomes the name, the last one found winning; points are use
    // elements with a colour other than white and a translate(x,y) position.
    void collect(const Node* n, std::string& name, std::vector<std::pair<double, double>>& points) {
        for (const Node* c = n->first_node(); c; c = c->next_sibling()) {
            if (!isElement(c)) continue;
            if (hasName(c, "text")) name = text(c);
            double x, y;
            const char* colour = attribute(c, "color");
            if (hasName(c, "use") && colour && std::string(colour) != "#FFFFFF" &&
                firstPair(attribute(c, "transform"), "translate(", x, y))
                points.push_back({x, y});
            collect(c, name, points);
        }
    }

    // The ticks gathered for the panel that has not yet started.
    Panel pending_;
    std::string currentPanel_;
    // Points into the document's text, so it is only valid while the document lives.
    const char* lastTick_ = nullptr;
};

// Pixel to data through the lowest and highest tick of an axis.
double toData(const std::vector<std::pair<double, double>>& ticks, double pixel) {
    // Maps linearly between the lowest and highest tick: with 0 at pixel 100 and 20 at pixel 500,
    // pixel 300 gives 0 + 200 * 20 / 400 = 10.
    auto low = ticks.front(), high = ticks.front();
    for (const auto& t : ticks) {
        if (t.first < low.first) low = t;
        if (t.first > high.first) high = t;
    }
    return low.first + (pixel - low.second) * (high.first - low.first) / (high.second - low.second);
}

double lowest(const std::vector<std::pair<double, double>>& ticks) {
    // at(0) throws on an axis with no ticks instead of reading past the end.
    double v = ticks.at(0).first;
    for (const auto& t : ticks) v = std::min(v, t.first);
    return v;
}
double highest(const std::vector<std::pair<double, double>>& ticks) {
    double v = ticks.at(0).first;
    for (const auto& t : ticks) v = std::max(v, t.first);
    return v;
}

// Two conditions of two observables on the grid 0, 10, 20: condition c's
// runs sit at level (c + 1) * (point + 1) of observable 0 and at 1 of
// observable 1.
ExperimentResult smallResult() {
    ExperimentResult r;
    r.network = "tiny";
    // Each observable's displayed name, its model name and its levels; 12 and 5 are the y ranges
    // the plot test expects.
    r.observables = {{"Ras-GTP", "Ras_GTP", 12}, {"ERK", "ERK", 5}};
    r.times = {0, 10, 20};
    r.gridPoints = {0, 1, 2};
    // No threshold for either observable.
    r.thresholds.assign(2, std::nullopt);
    for (int c = 0; c < 2; ++c) {
        ConditionResult cr{c == 0 ? "reference" : "MEK knock-out", {}, ConditionRuns{LevelStatistics({12, 5}, 3)}, {}, {}, {}};
        for (int run = 0; run < 3; ++run) {
            // Values point after point: observable 0 at (c + 1) * (point + 1), observable 1 always
            // 1; the three runs are equal, so condition 1's means are 2, 4 and 6.
            const std::int32_t values[] = {c + 1, 1, 2 * (c + 1), 1, 3 * (c + 1), 1};
            // Each observable's largest value over the three points.
            const std::int32_t maxima[] = {3 * (c + 1), 1};
            cr.runs.statistics.add(values, maxima);
        }
        cr.runs.runsDone = 3;
        r.conditions.push_back(std::move(cr));
    }
    return r;
}

// The drawing's document; it points into `source`.
std::unique_ptr<Document> drawn(const std::string& script, std::optional<Source>& source) {
    // The process id in the name keeps test binaries running at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("quorvel-plot-test-" + std::to_string(getpid()) + ".svg")).string();
    drawPlot("gnuplot", script, path, "test.svg");
    source.emplace(path);
    source->load();
    // The file can go once loaded, since the document is parsed from source's copy of it.
    std::filesystem::remove(path);
    return parse(*source);
}

TEST(Plots, TimeCoursesShowPanelsSeriesRangesAndDataPoints) {
    // Skipped rather than failed where gnuplot cannot be run.
    if (!canRun("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    const ExperimentResult result = smallResult();
    // Two measured points for the MEK knock-out condition, each a time, a value and an sd, both
    // inside the 0 to 20 horizon.
    const std::vector<MeasuredSeries> data{{1, false, 0, {{5, 4, 1}, {15, 6, 0.5}}}};
    std::optional<Source> source;
    const auto document = drawn(timeCourseScript(result, data, Drawing::Svg), source);
    SvgReader svg;
    svg.walk(document.get());
    ASSERT_EQ(svg.panels.size(), 2u) << "one panel per observable";
    // Both conditions and the data series, which is named after its condition.
    EXPECT_EQ(svg.panels[0].series, (std::vector<std::string>{"reference", "MEK knock-out", "MEK knock-out (data)"}));
    EXPECT_TRUE(svg.panels[1].series.empty()) << "the legend is on the first panel only";
    const int levels[] = {12, 5};
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(lowest(svg.panels[p].yTicks), 0);
        EXPECT_EQ(highest(svg.panels[p].yTicks), levels[p]) << "y from 0 to the node's levels";
        EXPECT_EQ(lowest(svg.panels[p].xTicks), 0);
        EXPECT_EQ(highest(svg.panels[p].xTicks), 20) << "x to the horizon";
    }
    // The data's points (and the legend's sample of them, which lies
    // elsewhere), each where its time and value are.
    const auto& pixels = svg.panels[0].points["MEK knock-out (data)"];
    // Two data points plus the legend's sample make three.
    ASSERT_EQ(pixels.size(), 3u);
    // Each measured point must map back, through its panel's ticks, to within 0.1 of its time and
    // its value.
    for (const MeasuredPoint& want : data[0].points) {
        bool found = false;
        for (const auto& px : pixels)
            found = found || (std::abs(toData(svg.panels[0].xTicks, px.first) - want.time) < 0.1 &&
                              std::abs(toData(svg.panels[0].yTicks, px.second) - want.value) < 0.1);
        EXPECT_TRUE(found) << "no point at (" << want.time << ", " << want.value << ")";
    }
}

TEST(Plots, DoseResponseHasALogAxisForALogScan) {
    if (!canRun("gnuplot")) GTEST_SKIP() << "gnuplot is not installed";
    ExperimentResult result = smallResult();
    // Both conditions scan e14.k, marked as a log scan, at 0.001 and at 0.1.
    result.conditions[0].scan = {{"e14.k", 0.001, true}};
    result.conditions[1].scan = {{"e14.k", 0.1, true}};
    const std::string script = doseResponseScript(result, 0, Drawing::Svg);
    EXPECT_NE(script.find("set logscale x"), std::string::npos);
    std::optional<Source> source;
    const auto document = drawn(script, source);
    SvgReader svg;
    svg.walk(document.get());
    ASSERT_EQ(svg.panels.size(), 2u);
    // The y axis still runs up to observable 0's 12 levels.
    EXPECT_EQ(highest(svg.panels[0].yTicks), 12);
    // A log axis's ticks from 0.001 to 0.1 are decades.
    EXPECT_LE(lowest(svg.panels[0].xTicks), 0.001);
    EXPECT_GE(highest(svg.panels[0].xTicks), 0.1);
    for (const auto& t : svg.panels[0].xTicks) {
        const double decade = std::log10(t.first);
        EXPECT_NEAR(decade, std::round(decade), 1e-9) << t.first;
    }
}

}  // namespace
}  // namespace quorvel::experiment
