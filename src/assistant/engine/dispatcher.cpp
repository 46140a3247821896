/*
 * Turns a batch of tool calls into edits on one document copy, recorded palette changes and reply
 * texts. dispatch() maps node ids to elements once, then execute() decodes each call's JSON and
 * picks a handler, which returns a message and sets ok only on success. The handlers share
 * document_ and two change flags, and finalSVG() reads these to decide whether there is a new
 * document to serialize. In batch mode the handlers that touch the document refuse, while
 * recolouring and replies still work.
 */
#include "assistant/engine/dispatcher.h"
#include "base/text_trim.h"
#include "base/decimal_text.h"

#include "document/canon_hex.h"
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <charconv>

namespace norv {

namespace {

// An XML name as the serializer writes it verbatim: anything else (spaces, quotes, "=",
// "<") would make the copy unreadable or smuggle extra markup into it.
bool isXMLName(std::string_view name)
{
    // Lengths are in bytes, from 1 to 256. Bytes from 0x80 up pass unread, so UTF-8 names are
    // accepted; "stroke-width" passes, while "-x" and "2d" fail on their first character.
    if (name.empty() || name.size() > 256)
        return false;
    auto isStart = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
    };
    if (!isStart(static_cast<unsigned char>(name.front())))
        return false;
    for (unsigned char c : name)
        if (!isStart(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    return true;
}

// XML 1.0 admits no control character but tab, line feed and carriage return; the
// serializer does not escape them, so they must not enter the copy.
bool isXMLText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes are negative and would count as control characters
        // without this cast. The mask below folds 0xBE and 0xBF together, so EF BF BE and EF BF BF
        // both match.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        // U+FFFE and U+FFFF are not XML characters either.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
            return false;
    }
    return true;
}

std::string ticked(std::string_view text)
{
    return "`" + std::string(text) + "`";
}

// How deep `target` sits under `root` (the root at 1), 0 when it is not in the tree.
// Iterative: copies grown by tools are not bound by the parser's depth limit.
std::size_t depthOf(const SVGElementPtr& root, const SVGElement* target)
{
    if (!root)
        return 0;
    struct Frame {
        const SVGElement* element;
        std::size_t next;
    };
    std::vector<Frame> stack{{root.get(), 0}};
    if (root.get() == target)
        return 1;
    // The stack holds the path from the root to the current element, so its size is that element's
    // depth. For root > g > path: g is pushed, the stack holds 2, and finding path among g's
    // children gives 3.
    while (!stack.empty()) {
        Frame& top = stack.back();
        const auto& children = top.element->children;
        if (top.next >= children.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before the push below, which may reallocate the stack and leave `top`
        // dangling.
        const SVGElement* child = children[top.next++].asElement();
        if (!child)
            continue;
        if (child == target)
            return stack.size() + 1;
        stack.push_back({child, 0});
    }
    return 0;
}

// Removes the first child entry that is `target` itself, searching parents in pre-order.
bool removeRecursive(const SVGElementPtr& from, const SVGElement* target)
{
    if (!from)
        return false;
    // Only children are compared, so the root itself is never removed. `target` must not be null:
    // a child that is not an element also gives null from asElement() and would match.
    std::vector<SVGElement*> stack{from.get()};
    while (!stack.empty()) {
        SVGElement* parent = stack.back();
        stack.pop_back();
        auto& children = parent->children;
        for (auto it = children.begin(); it != children.end(); ++it) {
            if (it->asElement() == target) {
                children.erase(it);
                return true;
            }
        }
        // Children pushed in reverse so that they are searched in document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (SVGElement* child = it->asElement())
                stack.push_back(child);
    }
    return false;
}

// A missing member and one of another type both give null, so handlers report them alike; an empty
// string is still returned. The pointer leads into `args` and lasts no longer than it.
const std::string* stringMember(const AIJSON& args, std::string_view key)
{
    const AIJSON* value = args[key];
    return value ? value->stringPtr() : nullptr;
}

const AIJSON::Object* objectMember(const AIJSON& args, std::string_view key)
{
    const AIJSON* value = args[key];
    return value ? value->objectPtr() : nullptr;
}

} // namespace

AIToolDispatcher::AIToolDispatcher(std::optional<SVGDocument> document, std::vector<AIPaletteEntry> palette, bool batchMode)
    : document_(std::move(document)), palette_(std::move(palette)), batchMode_(batchMode)
{
    // A document without a root counts as none, so one test of document_ covers both cases in the
    // handlers.
    if (document_ && !document_->root)
        document_.reset();
}

std::vector<AIToolResult> AIToolDispatcher::dispatch(const std::vector<AIToolCall>& calls)
{
    // Built once, so ids keep their meaning while calls in the batch add and remove elements.
    // Nodes added here, or brought in by a full replacement, cannot be addressed before the next
    // dispatch().
    const IndexMap indexMap = document_ ? AITreeSummarizer::indexMap(*document_) : IndexMap{};
    std::vector<AIToolResult> results;
    results.reserve(calls.size());
    for (const AIToolCall& call : calls)
        results.push_back(execute(call, indexMap));
    return results;
}

AIToolResult AIToolDispatcher::execute(const AIToolCall& call, const IndexMap& indexMap)
{
    AIToolResult result;
    result.callID = call.id;
    bool ok = false;
    std::string text;
    try {
        // Checked before decoding, which bounds the work a single call can cause; exactly
        // 8,388,608 bytes (8 << 20) still passes.
        if (call.arguments.size() > kMaxArgumentBytes) {
            text = "arguments too large (" + decimalText(call.arguments.size()) + " bytes, limit " +
                   decimalText(kMaxArgumentBytes) + ")";
        } else {
            AIJSON args;
            bool parsed = true;
            try {
                args = AIJSON::decode(call.arguments);
            } catch (const AIJSONError& e) {
                parsed = false;
                text = "Argument JSON did not parse: " + e.description();
            }
            if (parsed) {
                switch (call.name) {
                case AIToolName::recolorPalette: text = runRecolor(args, ok); break;
                case AIToolName::setAttributes: text = runSetAttributes(args, indexMap, ok); break;
                case AIToolName::addNode: text = runAddNode(args, indexMap, ok); break;
                case AIToolName::removeNode: text = runRemoveNode(args, indexMap, ok); break;
                case AIToolName::applyFullSVG: text = runApplyFull(args, ok); break;
                case AIToolName::respondText: text = runRespond(args, ok); break;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first. ok is reset in
        // both because a handler may set it and then throw while building its message.
        ok = false;
        text = "out of memory while handling the call";
    } catch (const std::exception& e) {
        ok = false;
        text = std::string("internal failure: ") + e.what();
    }
    result.ok = ok;
    result.summary = ok ? std::move(text) : "error: " + text;
    return result;
}

// Only records what was asked: palette_ is not changed, so two mappings of one source both match
// and are stored in order. Needs no document and works in batch mode.
std::string AIToolDispatcher::runRecolor(const AIJSON& args, bool& ok)
{
    const AIJSON* mappingsValue = args["mappings"];
    const AIJSON::Array* mappings = mappingsValue ? mappingsValue->arrayPtr() : nullptr;
    if (!mappings || mappings->empty())
        return "missing or empty `mappings` array";
    if (mappings->size() > kMaxMappings)
        return "too many mappings (" + decimalText(mappings->size()) + ", limit " + decimalText(kMaxMappings) + ")";
    std::size_t applied = 0;
    std::vector<std::string> unknown;
    for (const AIJSON& mapping : *mappings) {
        const std::string* source = stringMember(mapping, "source_hex");
        if (!source)
            return "mapping missing `source_hex`";
        const std::string lowered = asciiLowered(*source);
        const std::string key = CanonHex::canonical(lowered).value_or(lowered);
        bool known = false;
        for (const AIPaletteEntry& row : palette_)
            if (row.sourceHex == key) {
                known = true;
                break;
            }
        if (!known) {
            unknown.push_back(lowered);
            continue;
        }
        std::optional<std::string> target;
        // An absent or non-string target_hex leaves `target` empty, which asks for the row's
        // target to be cleared; a string that is not a colour fails the call.
        if (const std::string* targetText = stringMember(mapping, "target_hex")) {
            target = CanonHex::canonical(*targetText);
            if (!target)
                return "target_hex " + ticked(*targetText) + " is not a valid #rrggbb";
        }
        std::optional<std::string> token;
        if (const std::string* tokenText = stringMember(mapping, "token_name"))
            token = *tokenText;
        paletteMutations_.push_back({key, std::move(target), std::move(token)});
        ++applied;
    }
    auto joined = [&unknown] {
        std::string out;
        for (std::size_t i = 0; i < unknown.size(); ++i)
            out += (i ? ", " : "") + unknown[i];
        return out;
    };
    // Unknown sources fail the call only when nothing matched. With two of three known, the text
    // reads "applied 2 recolor mapping(s) (skipped unknown: #123456)".
    if (applied == 0)
        return "no mappings applied \u2014 unknown source hexes: " + joined();
    ok = true;
    std::string text = "applied " + decimalText(applied) + " recolor mapping(s)";
    if (!unknown.empty())
        text += " (skipped unknown: " + joined() + ")";
    return text;
}

std::string AIToolDispatcher::runSetAttributes(const AIJSON& args, const IndexMap& indexMap, bool& ok)
{
    if (!document_)
        return "no document loaded";
    const std::string* nodeID = stringMember(args, "node_id");
    if (!nodeID)
        return "missing `node_id`";
    auto found = indexMap.find(*nodeID);
    if (found == indexMap.end())
        return "unknown node_id " + ticked(*nodeID);
    const AIJSON::Object* attributes = objectMember(args, "attributes");
    if (!attributes)
        return "missing `attributes` object";
    if (batchMode_)
        return "set_attributes is not allowed in batch mode";
    if (attributes->size() > kMaxAttributes)
        return "too many attributes (" + decimalText(attributes->size()) + ", limit " + decimalText(kMaxAttributes) + ")";
    // Every member is checked before the element changes, so a failed call changes nothing.
    for (const auto& [name, value] : *attributes) {
        if (!value.isNull() && !value.stringPtr())
            return "attribute " + ticked(name) + " value must be a string or null, got non-string";
        if (!isXMLName(name))
            return "attribute name " + ticked(name) + " is not a valid XML name";
        if (value.stringPtr() && !isXMLText(*value.stringPtr()))
            return "attribute " + ticked(name) + " value contains a character XML does not allow";
    }
    SVGElement& element = *found->second;
    for (const auto& [name, value] : *attributes) {
        if (value.isNull())
            element.removeAttr(name);
        else
            element.setAttr(name, *value.stringPtr());
    }
    // An empty object succeeds with a count of 0 but does not mark a change, so finalSVG() can
    // still report none.
    if (!attributes->empty())
        astMutated_ = true;
    ok = true;
    return "set " + decimalText(attributes->size()) + " attribute(s) on " + ticked(element.name) + " (" + *nodeID + ")";
}

std::string AIToolDispatcher::runAddNode(const AIJSON& args, const IndexMap& indexMap, bool& ok)
{
    if (!document_)
        return "no document loaded";
    const std::string* parentID = stringMember(args, "parent_id");
    if (!parentID)
        return "missing `parent_id`";
    auto found = indexMap.find(*parentID);
    if (found == indexMap.end())
        return "unknown parent_id " + ticked(*parentID);
    const std::string* kind = stringMember(args, "kind");
    if (!kind || kind->empty())
        return "missing `kind`";
    const AIJSON::Object* attributes = objectMember(args, "attributes");
    if (!attributes)
        return "missing `attributes` object";
    if (batchMode_)
        return "add_node is not allowed in batch mode";
    if (!isXMLName(*kind))
        return "kind " + ticked(*kind) + " is not a valid XML element name";
    if (attributes->size() > kMaxAttributes)
        return "too many attributes (" + decimalText(attributes->size()) + ", limit " + decimalText(kMaxAttributes) + ")";
    // Collected and checked in full before the parent is touched, so a bad attribute adds nothing.
    // Null is refused here, since a new element has no attribute to remove.
    std::vector<SVGAttribute> list;
    list.reserve(attributes->size());
    for (const auto& [name, value] : *attributes) {
        const std::string* text = value.stringPtr();
        if (!text)
            return "attribute " + ticked(name) + " must be a string";
        if (!isXMLName(name))
            return "attribute name " + ticked(name) + " is not a valid XML name";
        if (!isXMLText(*text))
            return "attribute " + ticked(name) + " value contains a character XML does not allow";
        list.push_back({name, *text});
    }
    SVGElement& parent = *found->second;
    // The copy must stay readable by the parser, which refuses deeper nesting. A parent
    // no longer in the tree (removed earlier in this batch) takes the child harmlessly.
    const std::size_t parentDepth = depthOf(document_->root, &parent);
    // The child lands one level below its parent, so a parent at kMaxElementDepth - 1 is the
    // deepest allowed. A detached parent has depth 0 and passes.
    if (parentDepth >= kMaxElementDepth)
        return "cannot nest deeper than " + decimalText(kMaxElementDepth) + " elements";
    parent.appendChild(SVGNode::makeElement(SVGElement::make(*kind, std::move(list))));
    astMutated_ = true;
    ok = true;
    return "added " + ticked(*kind) + " under " + ticked(parent.name) + " (" + *parentID + ")";
}

std::string AIToolDispatcher::runRemoveNode(const AIJSON& args, const IndexMap& indexMap, bool& ok)
{
    if (!document_)
        return "no document loaded";
    const std::string* nodeID = stringMember(args, "node_id");
    if (!nodeID)
        return "missing `node_id`";
    auto found = indexMap.find(*nodeID);
    if (found == indexMap.end())
        return "unknown node_id " + ticked(*nodeID);
    // Compared by pointer before the search, since removeRecursive() looks only at children and
    // would report the root as unreachable.
    if (found->second == document_->root)
        return "refusing to remove the root element";
    if (batchMode_)
        return "remove_node is not allowed in batch mode";
    // The map still resolves an element removed earlier in the batch or left behind by
    // runApplyFull(); the search then fails and nothing changes.
    if (!removeRecursive(document_->root, found->second.get()))
        return "node " + ticked(*nodeID) + " is not reachable from the document root";
    astMutated_ = true;
    ok = true;
    // The name can still be read because the map holds its own pointer to the detached element.
    return "removed " + ticked(found->second->name) + " (" + *nodeID + ")";
}

std::string AIToolDispatcher::runApplyFull(const AIJSON& args, bool& ok)
{
    const std::string* svg = stringMember(args, "svg_text");
    if (!svg || svg->empty())
        return "missing `svg_text`";
    if (batchMode_)
        return "apply_svg_patch_full is not allowed in batch mode";
    try {
        // Parsed into a local first, so a parse error leaves the current document_ as it was.
        // Works with no document loaded too.
        SVGDocument parsed = SVGParser().parse(*svg);
        document_ = std::move(parsed);
    } catch (const SVGParseError& e) {
        return "SVG did not parse: " + e.description();
    }
    documentReplaced_ = true;
    ok = true;
    return "replaced document (" + decimalText(svg->size()) + " bytes)";
}

std::string AIToolDispatcher::runRespond(const AIJSON& args, bool& ok)
{
    const std::string* text = stringMember(args, "text");
    if (!text || text->empty())
        return "missing `text`";
    narratives_.push_back(*text);
    ok = true;
    return "noted";
}

std::optional<std::string> AIToolDispatcher::finalSVG() const
{
    // An edit counts even if it set the same text again, since the flags record calls and not
    // differences. Call this before takeDocument(): moving from an optional leaves it engaged, so
    // the test would still pass on an emptied document.
    if (!document_ || !(documentReplaced_ || astMutated_))
        return std::nullopt;
    return SVGSerializer::serialize(*document_, SVGSerializerOptions::defaults());
}

AISessionOutcome AIToolDispatcher::makeOutcome(const AISessionStats& stats, std::optional<std::string> lastError) const
{
    // Filled in the member order of AISessionOutcome. The lists are copied, so the dispatcher
    // keeps its state and can go on.
    return AISessionOutcome{finalSVG(), paletteMutations_, narratives_, stats, std::move(lastError)};
}

} // namespace norv
