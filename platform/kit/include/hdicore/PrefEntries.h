// Typed entries of the preferences store, each bound to one member of the document's "Prefs".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "hdicore/JsonNode.h"

namespace hdi {
namespace core {

class Preferences;

// A handle: copies share the bound value. Empty until the store binds it; an empty entry reads as
// false, 0 or "" and ignores writes. Writing changes the document in memory, not the file.
// While the member holds another kind (a file edited by hand), the entry reads its default and the
// member stays as stored; a write puts the entry's own kind in its place.
class PrefEntry {
 public:
  bool isEmpty() const { return !node_; }

 protected:
  PrefEntry() = default;
  ~PrefEntry() = default;

  // The member, or the default while the member holds another kind. Only for a bound entry.
  const json::Node& current() const { return node_->kind() == default_.kind() ? *node_ : default_; }

  std::shared_ptr<json::Node> node_;

 private:
  friend class Preferences;
  void bind(std::shared_ptr<json::Node> node, json::Node defaultValue) {
    node_ = std::move(node);
    default_ = std::move(defaultValue);
  }

  json::Node default_;
};

class BoolPref : public PrefEntry {
 public:
  bool value() const;
  void setValue(bool value);
};

// Read as an integer: a stored fraction is rounded to the nearest one, halves away from zero.
class NumberPref : public PrefEntry {
 public:
  int64_t value() const;
  void setValue(int64_t value);
};

class StringPref : public PrefEntry {
 public:
  std::string value() const;
  void setValue(const std::string& value);
};

}  // namespace core
}  // namespace hdi
