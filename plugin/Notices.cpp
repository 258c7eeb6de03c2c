#include "Notices.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdlib>
#include <utility>

#include "Globals.h"
#include "hdicore/Alert.h"

namespace nv {

void postMessage(std::string message) {
  if (gGlobals.startupDone) {
    hdi::core::alert(message);
  } else {
    gGlobals.queuedMessages.push_back(std::move(message));
  }
}

std::string replaceAll(std::string text, std::string pattern, std::string replacement) {
  if (pattern.empty() || pattern.size() > text.size()) return text;
  size_t at = text.find(pattern);
  while (at != std::string::npos) {
    text.replace(at, pattern.size(), replacement);
    at = text.find(pattern, at + replacement.size());
  }
  return text;
}

std::string asciiLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string utf8Prefix(const std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t length = maxBytes;
  // Back off to the first byte of the character that would be split.
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return text.substr(0, length);
}

bool readLeadingNumber(const std::string& text, double& value) {
  // "." is the decimal point whatever locale the host process runs in.
  const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  const char* start = text.c_str();
  char* end = nullptr;
  const double parsed = cLocale ? strtod_l(start, &end, cLocale) : std::strtod(start, &end);
  if (cLocale) freelocale(cLocale);
  if (end == start) return false;
  value = parsed;
  return true;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// How many bytes of text the decimal number at its start takes, the white space before it included; 0
// when it does not begin with one. An exponent without digits is not part of it.
size_t decimalPrefixLength(const std::string& text) {
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos) return 0;
  if (text[at] == '+' || text[at] == '-') ++at;
  size_t digits = 0;
  for (; at < text.size() && isDigit(text[at]); ++at) ++digits;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && isDigit(text[at]); ++at) ++digits;
  }
  if (digits == 0) return 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && isDigit(text[exponent])) {
      at = exponent;
      while (at < text.size() && isDigit(text[at])) ++at;
    }
  }
  return at;
}

}  // namespace

bool readLeadingDecimal(const std::string& text, double& value) {
  const size_t length = decimalPrefixLength(text);
  return length > 0 && readLeadingNumber(text.substr(0, length), value);
}

bool stringToDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  return readLeadingNumber(replaceAll(text, ",", "."), value);
}

}  // namespace nv
