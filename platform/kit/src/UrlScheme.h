// Which kind of address a URL is, by its scheme.
#pragma once

#include <cctype>
#include <string>

namespace hdi {
namespace core {
namespace internal {

// True when url begins with scheme ("https://"), letters in any case, and names something after it.
inline bool hasScheme(const std::string& url, const std::string& scheme) {
  if (url.size() <= scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

}  // namespace internal
}  // namespace core
}  // namespace hdi
