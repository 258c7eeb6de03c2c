// Notices to the user during and after start-up, and small text helpers.
#pragma once

#include <cstddef>
#include <string>

namespace nv {

// During the start-up phase the message is queued for the notice dialog; afterwards it is shown at
// once in the kit's one-button alert.
void postMessage(std::string message);

// Every occurrence of pattern, left to right, without searching again in inserted text.
std::string replaceAll(std::string text, std::string pattern, std::string replacement);

// text with its ASCII letters in lower case; every other byte as it is.
std::string asciiLowerCase(std::string text);

// At most maxBytes of text, never ending inside a UTF-8 character.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

// The number text begins with, read with "." as the decimal point whatever the process's locale: white
// space before it skipped, the longest prefix that forms a floating-point number converted (hexadecimal,
// infinity and not-a-number forms included), anything after it ignored. False, value untouched, when
// there is none.
bool readLeadingNumber(const std::string& text, double& value);

// The decimal number text begins with, read as readLeadingNumber reads it: white space skipped, an
// optional sign, digits with an optional decimal point, an optional exponent; anything after it ignored.
// Only that form counts: infinity and not-a-number are no number, and "0x1A" is 0 followed by text.
// False, value untouched, when there is none.
bool readLeadingDecimal(const std::string& text, double& value);

// One decimal number from the start of text (white space before it skipped, anything after it
// ignored); a "," counts as the decimal point. False, value untouched, when there is none.
bool stringToDouble(const std::string& text, double& value);

}  // namespace nv
