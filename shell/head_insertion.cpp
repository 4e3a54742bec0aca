#include "shell/head_insertion.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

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

// Whether a comment's text (as in the source) has its end, not the end of the document:
// "<!--" comments end in "-->" or "--!>", other ("bogus") comments in ">".
bool commentIsClosed(std::string_view text) {
    if (text.starts_with("<!--")) {
        // The end must follow the opening: "<!--!>" is still open. "<!-->" and "<!--->"
        // are empty comments that end at once.
        const std::string_view rest = text.substr(4);
        return rest == ">" || rest == "->" || (rest.size() >= 3 && rest.ends_with("-->")) ||
               (rest.size() >= 4 && rest.ends_with("--!>"));
    }
    return text.ends_with(">");
}

// Where the document's own content starts when the parser kept none of it (only
// comments, a doctype, white space, or a tag cut off by the end of the text, which
// the parser drops): just after the last comment or doctype ahead of it. Inserting at
// the very end would put the markup inside such a cut-off tag.
std::size_t afterLeadingMarkup(const GumboOutput& output, std::string_view html) {
    std::size_t at = 0;
    const GumboVector& children = output.document->v.document.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        const GumboStringPiece& text = child->v.text.original_text;
        if (child->type != GUMBO_NODE_COMMENT || text.length == 0) continue;
        // A comment cut off by the end of the text would take in the markup too: go before it.
        const bool closed = commentIsClosed(std::string_view(text.data, text.length));
        at = std::max(at, child->v.text.start_pos.offset + (closed ? text.length : 0));
    }
    if (output.document->v.document.has_doctype) {
        // The parser keeps no position for the doctype: find its text.
        for (std::size_t pos = 0; pos + 9 <= html.size(); ++pos) {
            if (html[pos] != '<' || html[pos + 1] != '!') continue;
            std::string_view word = html.substr(pos + 2, 7);
            bool doctype = true;
            for (std::size_t k = 0; k < 7; ++k)
                doctype = doctype && (word[k] | 0x20) == "doctype"[k];
            if (!doctype) continue;
            const auto end = html.find('>', pos);
            at = std::max(at, end == std::string_view::npos ? pos : end + 1);
            break;
        }
    }
    return std::min(at, html.size());
}

}  // namespace

namespace {

// Where the parser's tree says the head's content starts (see the header).
std::size_t offsetFromTree(const GumboOutput& output, std::string_view html) {
    const GumboNode* root = output.root;  // the html element, explicit or implied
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
    return afterLeadingMarkup(output, html);
}

// Whether an element spliced in at `at` becomes the head's first element.
bool landsFirstInHead(std::string_view html, std::size_t at) {
    static constexpr std::string_view kProbe = "<script></script>";
    std::string probed;
    probed.reserve(html.size() + kProbe.size());
    probed.append(html.substr(0, at)).append(kProbe).append(html.substr(at));
    OutputPtr output{gumbo_parse_with_options(&kGumboDefaultOptions, probed.data(), probed.size())};
    if (!output || !output->root) return false;
    const GumboNode* head = childElement(output->root, GUMBO_TAG_HEAD);
    if (head == nullptr) return false;
    const GumboVector& children = head->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (isElement(child)) return child->v.element.start_pos.offset == at;
    }
    return false;
}

}  // namespace

std::size_t headInsertionOffset(std::string_view html) {
    OutputPtr output{gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size())};
    if (!output || !output->root) return html.size();
    const std::size_t at = offsetFromTree(*output, html);
    // Some input leaves no trace in the tree yet closes the head before the content that
    // the tree shows first (zero bytes, or tags the body ignores such as <frame>): then the
    // scripts go ahead of everything but the leading comments and doctype.
    if (landsFirstInHead(html, at)) return at;
    return afterLeadingMarkup(*output, html);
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
