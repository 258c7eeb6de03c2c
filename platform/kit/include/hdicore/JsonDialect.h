// The text form of the preferences file: the exact bytes the store writes, and the lenient rules by
// which it reads back both its own files and files edited by hand.
#pragma once

#include <string>

#include "hdicore/JsonNode.h"

namespace hdi {
namespace json {

// Objects and arrays open at once, the root included. The store's own keys nest two deep; the limit
// leaves ample room for members added by hand while keeping every walk over a tree read from a file
// (writing, comparing, destroying, all recursive) shallow. A deeper text fails to read.
constexpr int kMaxNesting = 100;

// Indented with tabs, CRLF line ends, no blanks between tokens, numbers in fixed notation without
// trailing zeros, only backslash and quote escaped (in keys as in strings); nothing after the root's
// closing bracket.
std::string writeText(const Node& root);

// Reads a text whose root is an object. Bytes that cannot start a token are skipped, literals may
// be in any case, a repeated key keeps its first value. Numbers out of range saturate: an integer
// to the int64 range, a fraction to the largest finite double (the writer has no text for infinity
// that would read back). On success root holds the result; on failure (no "{" first, unbalanced
// brackets, a misplaced colon, a stray letter t, f or n, nesting deeper than kMaxNesting, also
// after the root) root is left untouched and false is returned.
bool readText(const std::string& text, Node& root);

}  // namespace json
}  // namespace hdi
