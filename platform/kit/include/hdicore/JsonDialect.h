// The text form of the preferences file: the exact bytes the store writes, and the lenient rules by
// which it reads back both its own files and files edited by hand.
#pragma once

#include <string>

#include "hdicore/JsonNode.h"

namespace hdi {
namespace json {

// Indented with tabs, CRLF line ends, no blanks between tokens, numbers in fixed notation without
// trailing zeros, only backslash and quote escaped; nothing after the root's closing bracket.
std::string writeText(const Node& root);

// Reads a text whose root is an object. Bytes that cannot start a token are skipped, literals may
// be in any case, a repeated key keeps its first value. On success root holds the result; on
// failure (no "{" first, unbalanced brackets, a misplaced colon, a stray letter t, f or n) root is
// left untouched and false is returned.
bool readText(const std::string& text, Node& root);

}  // namespace json
}  // namespace hdi
