#include "Notices.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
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

bool stringToDouble(const std::string& text, double& value) {
  if (text.empty()) return false;
  const std::string number = replaceAll(text, ",", ".");
  // "." is the decimal point whatever locale the host process runs in.
  const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  const locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
  double parsed = 0.0;
  const int converted = std::sscanf(number.c_str(), "%lf", &parsed);
  if (cLocale) {
    uselocale(previous);
    freelocale(cLocale);
  }
  if (converted != 1) return false;
  value = parsed;
  return true;
}

}  // namespace nv
