#include "verify/model/model_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/printable.h"
#include "verify/model/model_builder.h"
#include "verify/model/name_table.h"
#include "xml/nesting_guard.h"
#include "xml/parse.h"
#include "xml/tag_nesting.h"

namespace quorvel::verify {
namespace {

[[noreturn]] void fail(const Node* element, const std::string& message) {
    throw Failure(FailureCause::Content, message, startOf(element));
}

std::string nameOf(const Node* element) { return std::string(element->name(), element->name_size()); }

const Attribute* attribute(const Node* element, std::string_view name) {
    for (const Attribute* a = element->first_attribute(); a; a = a->next_attribute())
        if (hasName(a, name)) return a;
    return nullptr;
}

// Texts that outlive the buffer they were decoded in: those of the parts,
// kept until the model is built.
class TextStore {
public:
    std::string_view keep(std::string_view text) {
        if (text.size() > left_) {
            const std::size_t n = std::max(text.size(), chunk);
            chunks_.push_back(std::make_unique<char[]>(n));
            next_ = chunks_.back().get();
            left_ = n;
        }
        if (!text.empty()) std::memcpy(next_, text.data(), text.size());
        const std::string_view kept(next_, text.size());
        next_ += text.size();
        left_ -= text.size();
        return kept;
    }

    // The chunk the next text goes to (or the one before it, when the
    // text does not fit): texts kept from here on lie in chunks from it on.
    std::size_t mark() const { return chunks_.empty() ? 0 : chunks_.size() - 1; }

    // The texts kept since `from` are the next template's (in the order
    // of the model's templates), given back by release; or, with
    // `forever`, held to the end (the declaration's, the system line's).
    void hold(std::size_t from, bool forever) {
        if (chunks_.empty()) from = 1;  // nothing kept yet: an empty range
        pending_.resize(chunks_.size());
        for (std::size_t c = from; c < chunks_.size(); ++c) ++pending_[c];
        if (!forever) templates_.emplace_back(from, chunks_.size());
    }

    // The texts of template `index` are no longer read: the chunks no
    // other texts are in are freed.
    void release(std::size_t index) {
        const auto [from, to] = templates_[index];
        for (std::size_t c = from; c < to; ++c)
            if (--pending_[c] == 0 && c + 1 < chunks_.size()) chunks_[c].reset();
    }

private:
    static constexpr std::size_t chunk = std::size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::vector<std::uint32_t> pending_;  // per chunk, the holders of texts in it
    std::vector<std::pair<std::size_t, std::size_t>> templates_;  // per template, its chunks [from, to)
};

class SyntaxReader {
public:
    SyntaxReader(const Source& source, const char* written) : source_(source), written_(written) {}

    // The elements that follow were parsed from a copy at `copy` of the
    // source's bytes from `origin` on: places are turned back into the
    // source's, and texts and ids kept in `store`.
    void parsedFrom(const char* copy, std::size_t origin, TextStore& store) {
        copy_ = copy;
        origin_ = origin;
        store_ = &store;
    }

    ModelSyntax read(const Document& document) {
        const Node* root = nullptr;
        for (const Node* n = document.first_node(); n; n = n->next_sibling())
            if (isElement(n)) {
                root = n;
                break;
            }
        if (!root) throw Failure(FailureCause::Content, "no <nta> element: the file holds no model");
        if (!hasName(root, "nta")) fail(root, "the root element is <" + printable(nameOf(root)) + ">, not <nta>");

        ModelSyntax model;
        for (const Node* n = root->first_node(); n; n = n->next_sibling()) {
            if (!isElement(n)) {
                if (!blank(n)) fail(root, "text directly inside <nta>");
                continue;
            }
            child(n, model);
        }
        if (!haveSystem_) fail(root, "the model has no <system> element");
        model.templates.shrink_to_fit();
        return model;
    }

    // One element of <nta>, in the order the model checker reads them.
    void child(const Node* n, ModelSyntax& model) {
        if (hasName(n, "declaration") && stage_ == Declaration) {
            model.declaration = text(n);
            stage_ = Templates;
        } else if (hasName(n, "template") && stage_ <= Templates) {
            model.templates.push_back(templ(n));
            stage_ = Templates;
        } else if (hasName(n, "system") && stage_ <= Templates) {
            auto t = text(n);
            if (!t) fail(n, "the <system> element is empty");
            model.system = *t;
            haveSystem_ = true;
            stage_ = System;
        } else if (hasName(n, "queries") && stage_ == System) {
            stage_ = After;  // queries in the model are not read: they come in a file of their own
        } else if (hasName(n, "declaration") || hasName(n, "template") || hasName(n, "system") ||
                   hasName(n, "queries")) {
            fail(n, "<" + nameOf(n) + "> out of place: a model holds at most one <declaration>, then the "
                    "<template>s, then one <system>, then optionally <queries>");
        } else if (hasName(n, "instantiation") || hasName(n, "imports") || hasName(n, "lsc")) {
            fail(n, "<" + nameOf(n) + "> is not supported by the built-in engine");
        } else {
            fail(n, "<" + printable(nameOf(n)) + "> is not an element of a model");
        }
    }

    bool haveSystem() const { return haveSystem_; }

private:
    static bool blank(const Node* n) {
        if (n->type() != rapidxml::node_data) return true;
        for (std::size_t i = 0; i < n->value_size(); ++i) {
            char c = n->value()[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
        }
        return true;
    }

    // The element's text, or nothing when it is empty. The model checker
    // reads only an element's first text: a comment or element inside
    // would silently cut it, so those are refused.
    std::optional<PlacedText> text(const Node* element) {
        const Node* piece = nullptr;
        for (const Node* n = element->first_node(); n; n = n->next_sibling()) {
            if (isElement(n)) fail(n, "<" + printable(nameOf(n)) + "> inside <" + nameOf(element) + ">, which holds text only");
            if (piece)
                fail(element, "the text of <" + nameOf(element) +
                                  "> is split (by an XML comment or CDATA section); the model checker reads only its "
                                  "first part: use // or /* */ comments instead");
            piece = n;
        }
        if (!piece || piece->value_size() == 0) return std::nullopt;
        std::size_t offset = offsetOf(piece->value());
        std::string_view value(piece->value(), piece->value_size());
        if (store_) {
            // Where no reference was decoded the text is the file's own
            // bytes (a reference starts within the bytes it decodes to):
            // those are not copied.
            const char* asWritten = source_.data() + offset;
            value = std::memchr(asWritten, '&', value.size()) ? store_->keep(value)
                                                               : std::string_view(asWritten, value.size());
        }
        return PlacedText::decoded(value, source_.data() + offset, written_ + offset,
                                   piece->type() == rapidxml::node_cdata);
    }

    // The attribute's value where the parser left it, in the loaded bytes.
    std::string_view requiredView(const Node* element, std::string_view name) {
        const Attribute* a = attribute(element, name);
        if (!a) fail(element, "<" + nameOf(element) + "> has no \"" + std::string(name) + "\" attribute");
        return std::string_view(a->value(), a->value_size());
    }

    std::size_t reference(const Node* element, const NameTable<std::size_t>& ids) {
        std::string_view ref = requiredView(element, "ref");
        const std::size_t* found = ids.find(ref);
        if (!found)
            fail(element, "<" + nameOf(element) + " ref=\"" + printable(ref) + "\"> names no location of this template");
        return *found;
    }

    LocationSyntax location(const Node* element) {
        LocationSyntax loc;
        loc.where = inSource(startOf(element));
        const std::string_view id = requiredView(element, "id");
        loc.id = store_ ? store_->keep(id) : id;
        if (!ids_.insert(loc.id, true).second) fail(element, "the location id \"" + printable(loc.id) + "\" is used twice in the file");
        for (const Node* n = element->first_node(); n; n = n->next_sibling()) {
            if (!isElement(n)) continue;
            if (hasName(n, "name")) {
                loc.name = text(n);
            } else if (hasName(n, "label")) {
                const Attribute* kind = attribute(n, "kind");
                if (!kind) fail(n, "a <label> without a \"kind\" attribute");
                if (hasValue(kind, "exponentialrate")) loc.rate = text(n);
                else if (hasValue(kind, "invariant")) {
                    if (text(n)) fail(n, "invariants are not supported by the built-in engine");
                }
                // Comments and label kinds the model checker ignores.
            } else if (hasName(n, "urgent") || hasName(n, "committed")) {
                fail(n, nameOf(n) + " locations are not supported by the built-in engine");
            } else {
                fail(n, "<" + printable(nameOf(n)) + "> is not an element of a location");
            }
        }
        return loc;
    }

    TransitionSyntax transition(const Node* element, const NameTable<std::size_t>& ids) {
        TransitionSyntax t;
        t.where = inSource(startOf(element));
        bool source = false, target = false;
        for (const Node* n = element->first_node(); n; n = n->next_sibling()) {
            if (!isElement(n)) continue;
            if (hasName(n, "source")) {
                t.source = reference(n, ids);
                source = true;
            } else if (hasName(n, "target")) {
                t.target = reference(n, ids);
                target = true;
            } else if (hasName(n, "label")) {
                const Attribute* kind = attribute(n, "kind");
                if (!kind) fail(n, "a <label> without a \"kind\" attribute");
                if (hasValue(kind, "guard")) t.guard = text(n);
                else if (hasValue(kind, "assignment")) t.assignment = text(n);
                else if (hasValue(kind, "select") || hasValue(kind, "synchronisation") || hasValue(kind, "probability")) {
                    if (text(n))
                        fail(n, std::string(hasValue(kind, "select") ? "select" : hasValue(kind, "synchronisation") ? "synchronisation" : "branch probability") +
                                    " labels are not supported by the built-in engine");
                }
            } else if (!hasName(n, "nail")) {
                fail(n, "<" + printable(nameOf(n)) + "> is not an element of a transition");
            }
        }
        if (!source) fail(element, "a transition without <source>");
        if (!target) fail(element, "a transition without <target>");
        return t;
    }

    TemplateSyntax templ(const Node* element) {
        TemplateSyntax t;
        t.where = inSource(startOf(element));
        NameTable<std::size_t>& ids = locationIds_;
        ids.clear();
        bool haveName = false, haveInit = false;
        const Node* initElement = nullptr;
        for (const Node* n = element->first_node(); n; n = n->next_sibling()) {
            if (!isElement(n)) continue;
            if (hasName(n, "name")) {
                auto name = text(n);
                if (!name) fail(n, "a template with an empty name");
                t.name = *name;
                haveName = true;
            } else if (hasName(n, "parameter")) {
                if (text(n)) fail(n, "templates with parameters are not supported by the built-in engine");
            } else if (hasName(n, "declaration")) {
                t.declaration = text(n);
            } else if (hasName(n, "location")) {
                t.locations.push_back(location(n));
                ids.insert(requiredView(n, "id"), t.locations.size() - 1);
            } else if (hasName(n, "branchpoint")) {
                fail(n, "branchpoints are not supported by the built-in engine");
            } else if (hasName(n, "init")) {
                initElement = n;
                haveInit = true;
            } else if (hasName(n, "transition")) {
                transitionElements_.push_back(n);
            } else {
                fail(n, "<" + printable(nameOf(n)) + "> is not an element of a template");
            }
        }
        if (!haveName) fail(element, "a template without <name>");
        if (t.locations.empty()) fail(element, "a template without locations");
        if (!haveInit) fail(element, "the template has no <init> (initial location)");
        t.init = reference(initElement, ids);
        for (const Node* n : transitionElements_) t.transitions.push_back(transition(n, ids));
        transitionElements_.clear();
        return t;
    }

    std::size_t offsetOf(const char* p) const {
        return copy_ ? origin_ + static_cast<std::size_t>(p - copy_) : static_cast<std::size_t>(p - source_.data());
    }
    const char* inSource(const char* p) const { return source_.data() + offsetOf(p); }

    const Source& source_;
    const char* written_;
    const char* copy_ = nullptr;
    std::size_t origin_ = 0;
    TextStore* store_ = nullptr;
    enum Stage { Declaration, Templates, System, After } stage_ = Declaration;
    bool haveSystem_ = false;
    NameTable<bool> ids_;
    std::vector<const Node*> transitionElements_;
    // Per template, its locations by id; views of the template's bytes.
    NameTable<std::size_t> locationIds_;
};

// Reading <nta>'s children one at a time, each parsed alone into a small
// tree that the next one reuses: a model's tree would take about three
// times its file. The children are found by a walk that pairs every end
// tag with its start tag and bounds the nesting as the guard would, so the
// bytes are scanned once here rather than once more by the guard. Anything
// out of the ordinary (a DOCTYPE, CDATA or text among the children,
// something after the root, a mismatched end tag, nesting too deep, a
// fault of any kind) gives up, and the whole file is then read as one
// tree, guarded, which finds what is wrong and says it as always.
class PartReader {
public:
    PartReader(const Source& source, TextStore& store) : source_(source), store_(store) {}

    std::optional<ModelSyntax> read() {
        p_ = source_.data();
        if (static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
            static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        // Before the root: white space, processing instructions, comments.
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                if (!skipPast("?>")) return std::nullopt;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return std::nullopt;
            } else {
                break;
            }
        }
        if (*p_ != '<' || !startsWith("<nta") || !(isSpace(p_[4]) || p_[4] == '>')) return std::nullopt;
        if (!skipTag()) return std::nullopt;
        if (p_[-2] == '/') return std::nullopt;  // <nta/>

        auto part = std::make_unique<Document>();
        // The source's bytes stay as loaded: each child is parsed from a
        // copy, so that they are the bytes as written that places count in.
        SyntaxReader reader(source_, source_.data());
        std::vector<char> copy;
        ModelSyntax model;
        for (;;) {
            skipSpace();
            if (startsWith("</")) break;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return std::nullopt;
                continue;
            }
            if (*p_ != '<' || startsWith("<!") || startsWith("<?")) return std::nullopt;
            const char* begin = p_;
            if (!skipElement()) return std::nullopt;
            copy.assign(begin, p_);
            copy.push_back('\0');
            try {
                part->clear();
                part->parse<0>(copy.data());
            } catch (const rapidxml::parse_error&) {
                return std::nullopt;
            }
            reader.parsedFrom(copy.data(), static_cast<std::size_t>(begin - source_.data()), store_);
            const Node* n = part->first_node();
            if (!n || !isElement(n) || n->next_sibling()) return std::nullopt;
            const std::size_t from = store_.mark();
            const std::size_t templates = model.templates.size();
            reader.child(n, model);
            store_.hold(from, model.templates.size() == templates);
        }
        // The root's end tag, then nothing but white space.
        if (tagName(p_) != "nta" || !skipTag()) return std::nullopt;
        skipSpace();
        if (*p_ != '\0' || p_ != source_.data() + source_.size()) return std::nullopt;
        if (!reader.haveSystem()) return std::nullopt;
        // Grown by doubling; the build's peak comes later, without the
        // room it left.
        model.templates.shrink_to_fit();
        return model;
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipSpace() {
        while (isSpace(*p_)) ++p_;
    }
    // Byte by byte: the first that differs, the terminating zero among
    // them, ends it, and most words differ at their second byte.
    bool startsWith(std::string_view word) const {
        for (std::size_t i = 0; i < word.size(); ++i)
            if (p_[i] != word[i]) return false;
        return true;
    }
    bool skipPast(std::string_view end) {
        const char* at = std::strstr(p_, std::string(end).c_str());
        if (!at) return false;
        p_ = at + end.size();
        return true;
    }
    // From '<' past the '>' of a start or end tag, over quoted values.
    bool skipTag() {
        for (++p_;; ++p_) {
            p_ += std::strcspn(p_, "\"'>");
            if (*p_ != '"' && *p_ != '\'') break;
            const char* close = std::strchr(p_ + 1, *p_);
            if (!close) return false;
            p_ = close;
        }
        if (*p_ != '>') return false;
        ++p_;
        return true;
    }
    // From an element's '<' past its end; false where an end tag does not
    // name the element it closes, or the element nests deeper than the
    // parser is let to recurse (<nta> is the first level).
    bool skipElement() {
        std::size_t depth = 0;
        open_.clear();
        for (;;) {
            if (*p_ != '<') {
                p_ = std::strchr(p_, '<');
                if (!p_) return false;
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast("]]>")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return false;
            } else if (startsWith("<!")) {
                return false;
            } else if (startsWith("</")) {
                if (depth == 0 || tagName(p_) != open_.back() || !skipTag()) return false;
                open_.pop_back();
                if (--depth == 0) return true;
            } else {
                const std::string_view name = tagName(p_);
                if (!skipTag()) return false;
                if (p_[-2] != '/') {
                    if (++depth + 1 > maxNestingDepth) return false;
                    open_.push_back(name);
                } else if (depth == 0) {
                    return true;
                }
            }
        }
    }

    const Source& source_;
    TextStore& store_;
    const char* p_ = nullptr;
    std::vector<std::string_view> open_;  // the names of the elements skipElement is inside
};

}  // namespace

ModelSyntax readModelSyntax(const Document& document, const Source& source, const char* written) {
    return SyntaxReader(source, written).read(document);
}

Model readModel(Source& source) {
    {
        TextStore store;
        std::optional<ModelSyntax> parts;
        try {
            parts = PartReader(source, store).read();
        } catch (const Failure&) {
            // Found again below, in the order of the whole tree's reading.
        }
        if (parts) {
            // A template's texts are freed once its process is compiled;
            // a fault found then is read again below, whole.
            std::optional<Model> model =
                buildModelReleasing(*parts, [&](std::size_t index) { store.release(index); });
            if (model) return std::move(*model);
        }
    }
    // The tree is parsed in place: places count in the bytes as they were.
    const std::string written(source.data(), source.size());
    std::unique_ptr<Document> document = parseStrict(source);
    ModelSyntax syntax = readModelSyntax(*document, source, written.data());
    // The syntax holds its texts: the tree is not needed for the build.
    document.reset();
    return buildModel(syntax);
}

}  // namespace quorvel::verify
