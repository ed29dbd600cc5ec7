// Writes a synthetic signalling network in the XGMML form a network editor
// exports: graph metadata, nodes with layout and irrelevant parameters, and
// reaction edges of every scenario and marking. The same arguments always
// give the same bytes.
//
//   quorvel-generate-network REACTIONS OUTPUT [hub]
//
// With "hub", every reaction changes one reactant (the first node), as a
// kinase with many substrates does: the case where what a firing changes
// is read by every process.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each call advances the state by a fixed step and scrambles it with two xor-shift-multiply
// rounds. One seed therefore always yields the same sequence, and with it the same file.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Takes the draw modulo n, so n must be nonzero. In hub mode writeEdge passes nodes.size() -
    // 1, which is at least 3 because main never makes fewer than four nodes.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Gathers the output in one string and hands it to the file in large writes. The buffer is flushed
// only after an append brings it to capacity or past it, so it is reserved a little beyond
// capacity to take the piece that crosses the mark.
class Writer {
public:
    explicit Writer(std::FILE* file) : file_(file) { buffer_.reserve(capacity + 4096); }
    // Writes out whatever is still buffered. main closes the Writer's scope before fclose, so this
    // tail reaches the file first.
    ~Writer() { flush(); }

    // May flush, and a failed flush ends the process.
    Writer& operator<<(std::string_view text) {
        buffer_.append(text.data(), text.size());
        if (buffer_.size() >= capacity) flush();
        return *this;
    }
    // Twenty-four bytes hold any 64-bit count, whose largest value has twenty digits; for example,
    // 1234 is appended as "1234".
    Writer& operator<<(std::size_t n) {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // A coordinate such as 1234.5, from tenths.
    Writer& tenths(std::size_t n) { return *this << n / 10 << "." << n % 10; }

    // Writes the whole buffer with one fwrite, and skips the call when the buffer is empty. A
    // short write prints an error and exits with status 1, so no partial file is reported as
    // success.
    void flush() {
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            std::perror("quorvel-generate-network: write");
            std::exit(1);
        }
        buffer_.clear();
    }

private:
    // Four mebibytes.
    static constexpr std::size_t capacity = 4 << 20;
    std::FILE* file_;
    std::string buffer_;
};

// Forty names. labelOf cycles through them by node index and appends a counter that grows every
// forty nodes.
const char* const proteins[] = {
    "ERK", "MEK", "Raf", "Ras", "PI3K", "Akt", "PTEN", "mTOR", "JNK", "p38", "MKK4", "MKK7", "NFkB", "IKK",
    "TNFR", "EGFR", "Grb2", "SOS", "Shc", "PLCg", "PKC", "CaMKII", "CREB", "STAT3", "JAK2", "Src", "FAK",
    "RhoA", "Rac1", "Cdc42", "PAK", "GSK3", "Bad", "Bcl2", "Casp3", "Casp9", "p53", "Mdm2", "E2F", "Rb",
};
const char* const moleculeTypes[] = {"Kinase", "Phosphatase", "Receptor", "Protein", "Cytokine", "Other"};
// "15" fills three of the six slots, so about half the nodes get 15 levels.
const char* const levels[] = {"15", "15", "15", "20", "40", "100"};
const char* const scaleFactors[] = {"1.0", "1.0", "0.5", "2.0", "1.5", "0.25"};
const char* const concentrations[] = {"0", "0", "5", "15", "7", "100"};
const char* const rateConstants[] = {"0.004", "0.01", "0.0025", "1.5e-3", "0.25", "0.0072"};
const char* const colours[] = {"#ff9900", "#33cc33", "#3366ff", "#cc0000", "#999999", "#ffcc00"};

// A few labels carry entity or character references, as the editor writes
// them for '&' and for non-ASCII letters.
std::string labelOf(std::size_t node) {
    // Node 53 takes entry 53 % 40 = 13, which is "IKK".
    std::string base = proteins[node % (sizeof proteins / sizeof *proteins)];
    // A node that matches several rules takes the first. These labels are stored already escaped,
    // because Writer copies labels into attribute values unchanged.
    if (node % 97 == 5) base = "Ca&amp;CaM";
    else if (node % 89 == 7) base = "&#946;-catenin";
    else if (node % 83 == 3) base += "-P";
    // Node 53 becomes "IKK 2" (53 / 40 + 1), and node 5 becomes "Ca&amp;CaM 1".
    return base + " " + std::to_string(node / (sizeof proteins / sizeof *proteins) + 1);
}

// Both strings go into the XML as they are, so they must already be valid attribute text.
struct Node {
    std::string id;
    std::string label;
};

// All fixed text except the reaction count in the graph label. The graph-level "seconds per point"
// and "time scale factor" entries are the ones the Gillespie baseline reads for its time scaling.
void writeHeader(Writer& w, std::size_t reactions) {
    w << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<graph label=\"Generated network "
      << reactions
      << "\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:cy=\"http://www.cytoscape.org\" "
         "xmlns=\"http://www.cs.rpi.edu/XGMML\"  directed=\"1\">\n"
         "  <att name=\"documentVersion\" value=\"1.1\"/>\n"
         "  <att name=\"networkMetadata\">\n"
         "    <rdf:RDF>\n"
         "      <rdf:Description rdf:about=\"http://www.cytoscape.org/\">\n"
         "        <dc:type>Protein-Protein Interaction</dc:type>\n"
         "        <dc:description>N/A</dc:description>\n"
         "        <dc:identifier>N/A</dc:identifier>\n"
         "        <dc:date>2012-03-14 10:21:07</dc:date>\n"
         "        <dc:title>Generated network</dc:title>\n"
         "        <dc:source>http://www.cytoscape.org/</dc:source>\n"
         "        <dc:format>Cytoscape-XGMML</dc:format>\n"
         "      </rdf:Description>\n"
         "    </rdf:RDF>\n"
         "  </att>\n"
         "  <att type=\"string\" name=\"backgroundColor\" value=\"#ffffff\"/>\n"
         "  <att type=\"real\" name=\"GRAPH_VIEW_ZOOM\" value=\"0.7312\"/>\n"
         "  <att type=\"real\" name=\"GRAPH_VIEW_CENTER_X\" value=\"812.5\"/>\n"
         "  <att type=\"real\" name=\"GRAPH_VIEW_CENTER_Y\" value=\"433.0\"/>\n"
         "  <att type=\"real\" name=\"seconds per point\" value=\"0.5\"/>\n"
         "  <att type=\"real\" name=\"time scale factor\" value=\"60.0\"/>\n"
         "  <att type=\"integer\" name=\"levels\" value=\"15\"/>\n";
}

// Each node uses exactly three draws from the shared generator: one for its attributes and two for
// its position. Any change in how many draws a node uses shifts every later node and edge.
void writeNode(Writer& w, const Node& node, std::size_t index, Random& random) {
    // Separate bit fields of this one draw choose the molecule type (bit 0), concentration (8),
    // levels (16), scale factor (24) and whether the node is plotted (32, true in two cases of
    // three).
    std::size_t pick = random.next();
    w << "  <node label=\"" << node.label << "\" id=\"" << node.id << "\">\n"
      << "    <att type=\"string\" name=\"canonicalName\" value=\"" << node.label << "\"/>\n"
      << "    <att type=\"string\" name=\"moleculeType\" value=\"" << moleculeTypes[pick % 6] << "\"/>\n"
      << "    <att type=\"integer\" name=\"initialConcentration\" value=\"" << concentrations[(pick >> 8) % 6]
      << "\"/>\n"
      << "    <att type=\"integer\" name=\"levels\" value=\"" << levels[(pick >> 16) % 6] << "\"/>\n"
      << "    <att type=\"real\" name=\"levels scale factor\" value=\"" << scaleFactors[(pick >> 24) % 6]
      << "\"/>\n"
      << "    <att type=\"boolean\" name=\"enabled\" value=\"true\"/>\n"
      << "    <att type=\"boolean\" name=\"plotted\" value=\"" << ((pick >> 32) % 3 ? "true" : "false")
      << "\"/>\n"
      << "    <att type=\"string\" name=\"description\" value=\"\"/>\n"
      << "    <graphics type=\"ELLIPSE\" h=\"40.0\" w=\"60.0\" x=\"";
    // Positions run from 0.0 to 3999.9; a draw of 12345 is written as 1234.5.
    w.tenths(random.below(40000)) << "\" y=\"";
    w.tenths(random.below(40000)) << "\" fill=\"" << colours[index % 6]
      << "\" width=\"2\" outline=\"#666666\" cy:nodeTransparency=\"1.0\" "
         "cy:nodeLabelFont=\"SansSerif.bold-0-12\" cy:borderLineType=\"solid\"/>\n"
      << "  </node>\n";
}

// Scenarios in the proportions 4:3:3 for "2", "1" and "0"; activations
// (arrow type 6, positive increment) and inhibitions (arrow type 15,
// negative increment) in every scenario.
void writeEdge(Writer& w, const std::vector<Node>& nodes, std::size_t index, Random& random, bool hub) {
    // Bits 8 and up pick the rate constant, bit 16 and up the size of the increment, bit 20
    // whether the reactant roles are written, and bits 24 and 25 their activity flags.
    std::size_t pick = random.next();
    // Taken from the edge index, not drawn: index 15 gives 15 % 10 = 5, which is scenario "1".
    const char* scenario = index % 10 < 4 ? "2" : index % 10 < 7 ? "1" : "0";
    // A hub's level must move both ways, or it soon stops every reaction.
    bool activation = hub ? pick % 2 == 0 : pick % 10 < 7;
    // In hub mode node 0 is skipped as the source, so a hub never acts on itself, and only this
    // one draw is made. Otherwise a, b and c each take a draw, in that order.
    const Node& a = nodes[hub ? 1 + random.below(nodes.size() - 1) : random.below(nodes.size())];
    const Node& b = nodes[hub ? 0 : random.below(nodes.size())];
    const Node& c = nodes[hub ? 0 : random.below(nodes.size())];
    // Scenario "2" edges point at c and the others at b. In hub mode both b and c are node 0, so
    // every edge targets the hub.
    const Node& target = scenario[0] == '2' ? c : b;
    std::string_view interaction = activation ? "activates" : "inhibits";

    // An activation raises the level by 1 in three cases of four and by 2 otherwise; an inhibition
    // lowers it by 1.
    w << "  <edge label=\"" << a.label << " (" << interaction << ") " << target.label << "\" source=\"" << a.id
      << "\" target=\"" << target.id << "\">\n"
      << "    <att type=\"string\" name=\"canonicalName\" value=\"" << a.label << " (" << interaction << ") "
      << target.label << "\"/>\n"
      << "    <att type=\"string\" name=\"interaction\" value=\"" << interaction << "\"/>\n"
      << "    <att type=\"string\" name=\"scenario\" value=\"" << scenario << "\"/>\n"
      << "    <att type=\"real\" name=\"k\" value=\"" << rateConstants[(pick >> 8) % 6] << "\"/>\n"
      << "    <att type=\"integer\" name=\"increment\" value=\""
      << (activation ? ((pick >> 16) % 4 ? "1" : "2") : "-1") << "\"/>\n"
      << "    <att type=\"boolean\" name=\"enabled\" value=\"true\"/>\n"
      << "    <att type=\"real\" name=\"uncertainty\" value=\"5\"/>\n";
    // The editor stores the reactant roles of every reaction, also where
    // the scenario does not read them.
    if (scenario[0] == '2' || (pick >> 20) % 2) {
        // In scenario "2", E2 names b while the output reactant is c, so the second factor and the
        // changed reactant can differ.
        w << "    <att type=\"string\" name=\"_REACTANT_E1\" value=\"" << a.label << "\"/>\n"
          << "    <att type=\"string\" name=\"_REACTANT_E2\" value=\"" << b.label << "\"/>\n"
          << "    <att type=\"string\" name=\"output reactant\" value=\"" << target.label << "\"/>\n"
          << "    <att type=\"boolean\" name=\"_REACTANT_ACT_E1\" value=\"" << ((pick >> 24) % 2 ? "true" : "false")
          << "\"/>\n"
          << "    <att type=\"boolean\" name=\"_REACTANT_ACT_E2\" value=\"" << ((pick >> 25) % 2 ? "true" : "false")
          << "\"/>\n";
    }
    // The arrow type is the only mark of activation here; the Gillespie baseline reads
    // cy:targetArrow "6" to tell activation apart.
    w << "    <graphics width=\"2\" fill=\"#000000\" cy:sourceArrow=\"0\" cy:targetArrow=\""
      << (activation ? "6" : "15")
      << "\" cy:sourceArrowColor=\"#000000\" cy:targetArrowColor=\"#000000\" "
         "cy:edgeLabelFont=\"Default-0-10\" cy:edgeLineType=\"SOLID\" cy:curved=\"STRAIGHT_LINES\"/>\n"
      << "  </edge>\n";
}

}  // namespace

int main(int argc, char** argv) {
    // A fourth argument other than "hub" falls through to the usage message.
    const bool hub = argc == 4 && std::strcmp(argv[3], "hub") == 0;
    if (argc != 3 && !hub) {
        std::fprintf(stderr, "Usage: %s REACTIONS OUTPUT [hub]\n", argv[0]);
        return 1;
    }
    // Text that is not a number gives 0 reactions, which still yields a valid file with four nodes
    // and no edges. 1000 reactions give 500 nodes, and 5 give 4, the minimum.
    std::size_t reactions = std::strtoull(argv[1], nullptr, 10);
    // Reactants take part in several reactions each, as in curated networks.
    std::size_t nodeCount = reactions / 2 < 4 ? 4 : reactions / 2;

    // Binary mode keeps the "\n" line ends exactly as written.
    std::FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    // The seed depends only on the reaction count. Hub mode uses the same seed but makes fewer
    // draws per edge, so its file differs after the first edge.
    Random random(0x5eed0000 + reactions);
    std::vector<Node> nodes(nodeCount);
    for (std::size_t i = 0; i < nodeCount; ++i) {
        // Ids run "-1", "-2" and so on, in the same order as the nodes are written.
        nodes[i].id = "-" + std::to_string(i + 1);
        nodes[i].label = labelOf(i);
    }
    {
        // The braces destroy the Writer, and so flush it, before fclose.
        Writer w(file);
        writeHeader(w, reactions);
        for (std::size_t i = 0; i < nodeCount; ++i) writeNode(w, nodes[i], i, random);
        for (std::size_t i = 0; i < reactions; ++i) writeEdge(w, nodes, i, random, hub);
        w << "</graph>\n";
    }
    // fclose reports any error in the final buffered write, so it is checked like every other
    // write.
    if (std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
