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

bool stringToDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  return readLeadingNumber(replaceAll(text, ",", "."), value);
}

}  // namespace nv
