// Reading JSON text whose string values may be megabytes long (the base64 of binary entries).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace aihost {

// The same as nlohmann::ordered_json::parse(text), errors included, but long string values without
// escapes skip the parser's reader, which takes a string one character at a time.
nlohmann::ordered_json parseJson(const std::string& text);

}  // namespace aihost
