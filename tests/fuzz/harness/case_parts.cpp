/*
 * Splits one fuzz input into a network text and six template texts, and fills any template the
 * input does not reach with a working default built here. The defaults are well-formed XML with
 * escaped guards that use the scenario placeholders, so a case that only mutates the network still
 * converts through the templates. templatePaths gives the file path for each template slot, in the
 * same order as the parts appear in the input.
 */
#include "case_parts.h"

namespace quorvel::fuzz {
namespace {

// Well-formed UPPAAL templates that use every placeholder their scenario
// binds, plus one it does not (to check that it is left alone).
const char* const header =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<nta>\n";

// The location invariant and the guard use the _A, _B, _INC and _MAXB placeholders; _K, _SCALE and
// _C appear only inside the assignment's XML comment.
const char* const scenario0 =
    "<template><name>_SCENARIO0</name><declaration>clock c;</declaration>\n"
    "<location id=\"_SCENARIO0_wait\"><label kind=\"invariant\">c &lt;= 1</label></location>\n"
    "<init ref=\"_SCENARIO0_wait\"/>\n"
    "<transition><source ref=\"_SCENARIO0_wait\"/><target ref=\"_SCENARIO0_wait\"/>\n"
    "<label kind=\"guard\">_A &gt; 0 &amp;&amp; _B + _INC &gt;= 0 &amp;&amp; _B + _INC &lt;= _MAXB</label>\n"
    "<label kind=\"assignment\">_B = _B + _INC, c = 0 /* _K * _SCALE, _C untouched */</label>"
    "</transition></template>\n";

// Only the guard on _A and _B differs between the four scenario12 variants; the rest, including
// the _C bounds check, is shared.
std::string scenario12(const char* guard) {
    return std::string(
               "<template><name>_SCENARIO12</name><declaration>clock c; double r = _K * _SCALE;</declaration>\n"
               "<location id=\"_SCENARIO12_wait\"/><init ref=\"_SCENARIO12_wait\"/>\n"
               "<transition><source ref=\"_SCENARIO12_wait\"/><target ref=\"_SCENARIO12_wait\"/>\n"
               "<label kind=\"guard\">") +
           guard +
           " &amp;&amp; _C + _INC &gt;= 0 &amp;&amp; _C + _INC &lt;= _MAXC</label>\n"
           "<label kind=\"assignment\">_C = _C + _INC, c = 0 /* _SCENARIO0 */</label>"
           "</transition></template>\n";
}

// Header, scenario0, then the four guards in the order of templatePaths: the plain, _A, _B and _AB
// variants.
std::array<std::string, templateCount> defaultTemplates() {
    return {header,
            scenario0,
            scenario12("_A &lt; _MAXA &amp;&amp; _B &lt; _MAXB"),
            scenario12("_A &gt; 0 &amp;&amp; _B &lt; _MAXB"),
            scenario12("_A &lt; _MAXA &amp;&amp; _B &gt; 0"),
            scenario12("_A &gt; 0 &amp;&amp; _B &gt; 0")};
}

}  // namespace

const std::array<const char*, templateCount> templatePaths = {
    "templates/header.xml",       "templates/scenario0.xml",    "templates/scenario12_.xml",
    "templates/scenario12_A.xml", "templates/scenario12_B.xml", "templates/scenario12_AB.xml",
};

// With k separators, k below six, templates 0 to k-1 are taken from the input and the rest keep
// their defaults. For example, "net\n@@@@\nH" gives the network "net" and template 0 "H". An input
// without a separator is all network, and an empty input gives an empty network.
CaseParts splitCase(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    CaseParts parts{std::string(), defaultTemplates()};
    std::size_t at = rest.find(partSeparator);
    parts.network.assign(rest.substr(0, at));
    for (std::size_t i = 0; i < templateCount && at != std::string_view::npos; ++i) {
        rest.remove_prefix(at + partSeparator.size());
        // The sixth part does not search again, so further separators stay inside the last
        // template's text.
        at = i + 1 < templateCount ? rest.find(partSeparator) : std::string_view::npos;
        parts.templates[i].assign(rest.substr(0, at));
    }
    return parts;
}

}  // namespace quorvel::fuzz
