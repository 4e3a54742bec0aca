// Any document through the head insertion: every byte of it kept in order, the markup
// spliced in once, and the parser then finds the markup as the head's first child.
#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "check.h"
#include "shell/head_insertion.h"

namespace {

constexpr std::string_view kMarkup = "<script src=\"/parvelot/fuzz-marker.js\"></script>";

struct OutputDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};

const GumboNode* headOf(const GumboNode* root)
{
    const GumboVector& children = root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_HEAD) return child;
    }
    return nullptr;
}

bool isMarker(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_SCRIPT) return false;
    const GumboAttribute* src = gumbo_get_attribute(&node->v.element.attributes, "src");
    return src != nullptr && std::string_view(src->value) == "/parvelot/fuzz-marker.js";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::size_t at = shell::headInsertionOffset(html);
    FUZZ_CHECK(at <= html.size());

    const std::string out = shell::insertAtHeadStart(html, kMarkup);
    FUZZ_CHECK(out.size() == html.size() + kMarkup.size());
    FUZZ_CHECK(std::string_view(out).substr(0, at) == html.substr(0, at));
    FUZZ_CHECK(std::string_view(out).substr(at, kMarkup.size()) == kMarkup);
    FUZZ_CHECK(std::string_view(out).substr(at + kMarkup.size()) == html.substr(at));

    // Parsed again, the head's first element is the marker. Documents that already
    // hold the marker's text are left out: their own copy may come first.
    if (html.find("fuzz-marker") != std::string_view::npos) return 0;
    const std::unique_ptr<GumboOutput, OutputDeleter> parsed{
        gumbo_parse_with_options(&kGumboDefaultOptions, out.data(), out.size())};
    FUZZ_CHECK(parsed && parsed->root);
    const GumboNode* head = headOf(parsed->root);
    FUZZ_CHECK(head != nullptr);
    const GumboVector& children = head->v.element.children;
    const GumboNode* first = nullptr;
    for (unsigned i = 0; i < children.length && first == nullptr; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE) first = child;
    }
    FUZZ_CHECK(first != nullptr && isMarker(first));
    return 0;
}
