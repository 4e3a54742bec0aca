#include "shell/head_insertion.h"

#include <gumbo.h>

#include <memory>
#include <optional>

namespace shell {
namespace {

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using OutputPtr = std::unique_ptr<GumboOutput, OutputDeleter>;

bool isElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Where the node's own text starts in the source, or nothing for a node the parser made up
// (an implied element, white space).
std::optional<std::size_t> sourceStart(const GumboNode* node) {
    if (isElement(node)) {
        if (node->v.element.original_tag.length == 0) return std::nullopt;
        return node->v.element.start_pos.offset;
    }
    if (node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_DOCUMENT) return std::nullopt;
    if (node->v.text.original_text.length == 0) return std::nullopt;
    return node->v.text.start_pos.offset;
}

// The first node below `node` (in document order) that has text of its own in the source.
std::optional<std::size_t> firstSourceStartBelow(const GumboNode* node) {
    if (!isElement(node)) return std::nullopt;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (auto start = sourceStart(child)) return start;
        if (auto start = firstSourceStartBelow(child)) return start;
    }
    return std::nullopt;
}

const GumboNode* childElement(const GumboNode* parent, GumboTag tag) {
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag) return child;
    }
    return nullptr;
}

std::size_t endOfStartTag(const GumboNode* element, std::string_view html) {
    const GumboStringPiece& tag = element->v.element.original_tag;
    return static_cast<std::size_t>(tag.data - html.data()) + tag.length;
}

}  // namespace

std::size_t headInsertionOffset(std::string_view html) {
    OutputPtr output{gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size())};
    if (!output || !output->root) return html.size();
    const GumboNode* root = output->root;  // the html element, explicit or implied
    const GumboNode* head = childElement(root, GUMBO_TAG_HEAD);

    if (head != nullptr) {
        if (head->v.element.original_tag.length > 0) return endOfStartTag(head, html);
        // An implied head: insert ahead of whatever the parser put into it.
        if (auto start = firstSourceStartBelow(head)) return *start;
    }
    if (root->v.element.original_tag.length > 0) return endOfStartTag(root, html);
    // No <html> tag either: insert ahead of the document's first content. Comments and the
    // doctype before it belong to the document, not to the head, and stay ahead of the scripts.
    if (auto start = firstSourceStartBelow(root)) return *start;
    return html.size();
}

std::string insertAtHeadStart(std::string_view html, std::string_view markup) {
    const std::size_t at = headInsertionOffset(html);
    std::string out;
    out.reserve(html.size() + markup.size());
    out.append(html.substr(0, at));
    out.append(markup);
    out.append(html.substr(at));
    return out;
}

}  // namespace shell
