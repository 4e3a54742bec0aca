#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The byte offset in an HTML document at which markup becomes the first children of the head
// element, found by parsing the document as HTML5: just after an explicit <head ...> start tag;
// for a head the parser implies, just before the head's first content, or just after the <html>
// start tag, or before the document's first content. Comments and the doctype ahead of the head
// stay where they are.
std::size_t headInsertionOffset(std::string_view html);

// The document with `markup` spliced in at headInsertionOffset(); every other byte is unchanged.
std::string insertAtHeadStart(std::string_view html, std::string_view markup);

}  // namespace shell
