#include "shell/head_insertion.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kMarkup = "<script src=\"/a.js\"></script><script src=\"/b.js\"></script>";

struct OutputDeleter {
    void operator()(GumboOutput* o) const { gumbo_destroy_output(&kGumboDefaultOptions, o); }
};

// The src attributes of the head's child elements and the kinds of its other children, in order.
std::vector<std::string> headChildren(const std::string& html) {
    std::unique_ptr<GumboOutput, OutputDeleter> out{gumbo_parse(html.c_str())};
    const GumboVector& top = out->root->v.element.children;
    for (unsigned i = 0; i < top.length; ++i) {
        auto* node = static_cast<GumboNode*>(top.data[i]);
        if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_HEAD) continue;
        std::vector<std::string> names;
        const GumboVector& kids = node->v.element.children;
        for (unsigned k = 0; k < kids.length; ++k) {
            auto* kid = static_cast<GumboNode*>(kids.data[k]);
            if (kid->type == GUMBO_NODE_ELEMENT) {
                std::string name = gumbo_normalized_tagname(kid->v.element.tag);
                if (GumboAttribute* src = gumbo_get_attribute(&kid->v.element.attributes, "src"))
                    name += std::string(":") + src->value;
                names.push_back(name);
            } else if (kid->type == GUMBO_NODE_COMMENT) {
                names.push_back("#comment");
            }
        }
        return names;
    }
    return {};
}

// The comments that lie directly in the document, ahead of <html>.
int documentComments(const std::string& html) {
    std::unique_ptr<GumboOutput, OutputDeleter> out{gumbo_parse(html.c_str())};
    int count = 0;
    const GumboVector& kids = out->document->v.document.children;
    for (unsigned i = 0; i < kids.length; ++i)
        if (static_cast<GumboNode*>(kids.data[i])->type == GUMBO_NODE_COMMENT) ++count;
    return count;
}

struct HeadCase {
    const char* name;
    std::string html;
    std::size_t expectedOffset;
    std::vector<std::string> expectedHead;  // after insertion
    int documentComments;                   // comments ahead of <html>, after insertion
    friend void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }
};

class HeadInsertion : public testing::TestWithParam<HeadCase> {};

TEST_P(HeadInsertion, ScriptsBecomeTheHeadsFirstChildrenAndTheRestStaysByteForByte) {
    const HeadCase& c = GetParam();
    const std::string out = shell::insertAtHeadStart(c.html, kMarkup);

    EXPECT_EQ(shell::headInsertionOffset(c.html), c.expectedOffset);
    // Removing the inserted markup gives the original document back, byte for byte.
    const auto at = out.find(kMarkup);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(0, at) + out.substr(at + kMarkup.size()), c.html);
    EXPECT_EQ(headChildren(out), c.expectedHead);
    EXPECT_EQ(documentComments(out), c.documentComments);
}

const std::string kHeadWithAttributes =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<HEAD data-x=\"a>b\" class='h'>\n<title>T</title>\n</HEAD>\n<body>x</body></html>\n";
const std::string kCommentsBeforeHead =
    "<!DOCTYPE html>\n<!-- one -->\n<html>\n<!-- two -->\n<head>\n<meta charset=\"utf-8\">\n</head><body></body></html>";
const std::string kImpliedHeadWithContent = "<!DOCTYPE html><html lang=\"en\"><meta charset=\"utf-8\"><title>T</title><p>x";
const std::string kImpliedHeadEmpty = "<!DOCTYPE html><html lang=\"en\"><body><p>x</p></body></html>";
const std::string kNoHtmlNoHead = "<!-- note -->\n<!DOCTYPE html>\n<title>T</title><p>x</p>";
const std::string kTextOnly = "just text";
const std::string kEmpty = "";
const std::string kHeadAfterUnknownTag = "<html><head\n>\n<link rel=\"stylesheet\" href=\"a.css\"><style>p{}</style></head></html>";

INSTANTIATE_TEST_SUITE_P(
    Documents, HeadInsertion,
    testing::Values(
        HeadCase{"HeadWithAttributes", kHeadWithAttributes, kHeadWithAttributes.find("'h'>") + 4,
                 {"script:/a.js", "script:/b.js", "title"}, 0},
        HeadCase{"CommentsBeforeHead", kCommentsBeforeHead, kCommentsBeforeHead.find("<head>") + 6,
                 {"script:/a.js", "script:/b.js", "meta"}, 1},
        HeadCase{"ImpliedHeadWithContent", kImpliedHeadWithContent, kImpliedHeadWithContent.find("<meta"),
                 {"script:/a.js", "script:/b.js", "meta", "title"}, 0},
        HeadCase{"ImpliedHeadEmpty", kImpliedHeadEmpty, kImpliedHeadEmpty.find("<body>"),
                 {"script:/a.js", "script:/b.js"}, 0},
        HeadCase{"NoHtmlNoHeadTag", kNoHtmlNoHead, kNoHtmlNoHead.find("<title>"),
                 {"script:/a.js", "script:/b.js", "title"}, 1},
        HeadCase{"TextOnly", kTextOnly, 0, {"script:/a.js", "script:/b.js"}, 0},
        HeadCase{"Empty", kEmpty, 0, {"script:/a.js", "script:/b.js"}, 0},
        HeadCase{"HeadTagSpanningLines", kHeadAfterUnknownTag, kHeadAfterUnknownTag.find("\n>") + 2,
                 {"script:/a.js", "script:/b.js", "link", "style"}, 0},
        // Found by fuzzing: a tag cut off by the end of the text is dropped by the
        // parser; markup put after it would land inside that tag.
        HeadCase{"OnlyATagCutOffAtTheEnd", "<htmle<html le\"t", 0, {"script:/a.js", "script:/b.js"}, 0},
        HeadCase{"CommentAndDoctypeThenACutOffTag", "<!--c--><!DOCTYPE html>\n<p cla",
                 std::string_view("<!--c--><!DOCTYPE html>").size(), {"script:/a.js", "script:/b.js"}, 1},
        HeadCase{"CommentThenACutOffComment", "<!-- c --><!D", 10,
                 {"script:/a.js", "script:/b.js", "#comment"}, 1},
        HeadCase{"ACutOffDoctype", "<!DOCTYPE html", 0, {"script:/a.js", "script:/b.js"}, 0},
        HeadCase{"ACutOffCommentEndingInGreaterThan", "<!-- c '->", 0, {"script:/a.js", "script:/b.js", "#comment"}, 0},
        // A tag that the body ignores leaves nothing in the tree, yet opens the body.
        HeadCase{"AnIgnoredTagOpensTheBody", "<!--c--><frame/>e=steG'", 8, {"script:/a.js", "script:/b.js"}, 1},
        HeadCase{"ACutOffCommentThatLooksClosed", "<!--!>", 0, {"script:/a.js", "script:/b.js", "#comment"}, 0},
        HeadCase{"AnIgnoredTagBeforeTheTitle", "<caption><title>t</title>", 0, {"script:/a.js", "script:/b.js"}, 0}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

// Found by fuzzing: zero bytes ahead of the first content leave nothing in the tree but
// open the body; the scripts go ahead of them.
TEST(HeadInsertionZeroBytes, ScriptsGoAheadOfZeroBytesThatOpenTheBody) {
    using namespace std::string_literals;
    EXPECT_EQ(shell::headInsertionOffset("\0\0<p>x"s), 0u);
    EXPECT_EQ(shell::headInsertionOffset("<!--c-->\0<title>t</title>"s), 8u);
    // Inside a comment a zero byte is just a character of the comment.
    EXPECT_EQ(shell::headInsertionOffset("<head><!--\0-->"s), 6u);
}

}  // namespace
