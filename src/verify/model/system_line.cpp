/*
 * Reads a model's system text: first any number of "P = T();" instantiations, each checked and
 * indexed by name, then the "system" line, whose names become the listed processes in their order.
 * A listed name is either an instantiated process or a template that runs as a process of its own
 * name, and each may be listed once. Declarations, parameters, priorities, and progress or gantt
 * sections fail at their token with a message.
 */
#include "verify/model/system_line.h"

#include <algorithm>
#include <string_view>

#include "base/printable.h"
#include "verify/model/name_table.h"
#include "verify/model/names.h"

namespace quorvel::verify {

std::vector<Instance> readSystemLine(TokenStream& in, const std::function<int(std::string_view)>& templateIndex) {
    // A model has a template per reaction: names are found by hash, not by
    // a walk over every template and process.
    std::vector<Instance> instances;  // from "P = T();"
    // Names as views of the text, which outlives the reading.
    NameTable<std::size_t> instanceIndex;
    auto known = [&](std::string_view name) { return instanceIndex.find(name) != nullptr; };
    // Each turn reads one instantiation, until the word "system" starts the list.
    while (!in.atWord("system")) {
        Token name = in.peek();
        if (name.kind == TokenKind::End) in.failAt(name, "expected the line \"system ...;\", found the end of the text");
        if (name.kind != TokenKind::Name || in.peek(1).kind != TokenKind::Assign) {
            // A type word or another word that unsupportedKeyword accepts is taken as a
            // declaration and gets its own message.
            if (name.kind == TokenKind::Name && (in.atWord("int") || in.atWord("bool") || in.atWord("double") ||
                                                 in.atWord("const") || unsupportedKeyword(in.spell(name))))
                in.failAt(name, "declarations in the system element are not supported by the built-in engine "
                                "(declare them in the model's <declaration>)");
            in.failAt(name, "expected \"PROCESS = TEMPLATE();\" or \"system ...;\", found " + in.describe(name));
        }
        // Past the name and the '='.
        in.next();
        in.next();
        Token templ = in.expect(TokenKind::Name, "a template name after '='");
        std::string process(in.spell(name)), templateName(in.spell(templ));
        const int index = templateIndex(templateName);
        if (index < 0) in.failAt(templ, "\"" + templateName + "\" is not a template of the model");
        // The parentheses may be left out; when they are present, they must be empty.
        if (in.accept(TokenKind::LeftParen)) {
            if (in.peek().kind != TokenKind::RightParen)
                in.failAt(in.peek(), "templates with parameters are not supported by the built-in engine");
            in.next();
        }
        in.expect(TokenKind::Semicolon, "';' after the instantiation");
        // A reserved name fails with the reason that reservedBecause gives.
        if (reservedBecause(process)) in.failAt(name, "\"" + process + "\" cannot be a name: it " + reservedBecause(process));
        // A process may not share a name with a template or with an earlier process, so the
        // listing below can look a name up as one or the other.
        if (templateIndex(process) >= 0 || known(process)) in.failAt(name, "\"" + process + "\" is declared twice");
        // The table keeps views of the text, not the strings held in the Instance.
        instanceIndex.insert(in.spell(name), instances.size());
        instances.push_back(Instance{process, templateName, in.text().place(name.offset), static_cast<std::uint32_t>(index)});
    }
    // Past the word "system".
    in.next();
    std::vector<Instance> system;
    // What is listed, by instance and by template: a name is one or the
    // other (an instance named like a template is refused above), so this
    // is what a set of the names would tell, with no name hashed again.
    std::vector<bool> listedInstance(instances.size()), listedTemplate;
    do {
        Token name = in.expect(TokenKind::Name, "a process or template name");
        const std::string_view word = in.spell(name);
        auto twice = [&] { in.failAt(name, "\"" + std::string(word) + "\" is listed twice in the system line"); };
        if (const std::size_t* instance = instanceIndex.find(word)) {
            if (listedInstance[*instance]) twice();
            listedInstance[*instance] = true;
            system.push_back(instances[*instance]);
        } else if (const int index = templateIndex(word); index >= 0) {
            const auto t = static_cast<std::size_t>(index);
            // listedTemplate starts empty and grows to cover the largest index seen: index 5 first
            // makes it 6 long, and index 9 after that makes it max(12, 10) = 12.
            if (t >= listedTemplate.size()) listedTemplate.resize(std::max(2 * listedTemplate.size(), t + 1));
            if (listedTemplate[t]) twice();
            listedTemplate[t] = true;
            // A template listed directly becomes a process named after it.
            system.push_back(Instance{std::string(word), std::string(word), in.text().place(name.offset), static_cast<std::uint32_t>(t)});
        } else {
            in.failAt(name, "\"" + std::string(word) + "\" is not a template or process of the model");
        }
        // A '<' after a name would start a priority.
        if (in.peek().kind == TokenKind::Less)
            in.failAt(in.peek(), "priorities (\"<\" in the system line) are not supported by the built-in engine");
    } while (in.accept(TokenKind::Comma));
    in.expect(TokenKind::Semicolon, "',' or ';' in the system line");
    // Only the end of the text may follow the ';'; a progress or gantt section gets its own
    // message.
    const Token& rest = in.peek();
    if (rest.kind != TokenKind::End) {
        if (in.atWord("progress") || in.atWord("gantt"))
            in.failAt(rest, "\"" + std::string(in.spell(rest)) + "\" sections are not supported by the built-in engine");
        in.failAt(rest, "expected the end of the system text, found " + in.describe(rest));
    }
    return system;
}

}  // namespace quorvel::verify
