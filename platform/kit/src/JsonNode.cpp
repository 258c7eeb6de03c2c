/*
 * A JSON value holds a kind tag plus the one field that matches it, and a number remembers whether
 * it was stored as an integer or a double. The factories build through the setters, which reset
 * the whole node first, so no payload of an earlier kind lingers. Readers never fail on the wrong
 * kind: they return false, 0, an empty string or an empty container. Container mutators do nothing
 * or return null on a node of another kind.
 */
#include "hdicore/JsonNode.h"

#include <cmath>
#include <limits>
#include <utility>

namespace hdi {
namespace json {

namespace {

// A static, so stringValue can hand out a reference that stays valid for nodes that are not
// strings.
const std::string& emptyString() {
  static const std::string empty;
  return empty;
}

}  // namespace

Node Node::boolean(bool value) {
  Node node;
  node.setBool(value);
  return node;
}

Node Node::integer(int64_t value) {
  Node node;
  node.setInteger(value);
  return node;
}

Node Node::real(double value) {
  Node node;
  node.setDouble(value);
  return node;
}

Node Node::string(std::string bytes) {
  Node node;
  node.setString(std::move(bytes));
  return node;
}

Node Node::array() {
  Node node;
  node.kind_ = Kind::Array;
  return node;
}

Node Node::object() {
  Node node;
  node.kind_ = Kind::Object;
  return node;
}

bool Node::boolValue() const { return kind_ == Kind::Bool && bool_; }

double Node::doubleValue() const {
  if (kind_ != Kind::Number) return 0.0;
  // Integers beyond 2^53 lose precision in this conversion.
  return holdsInteger_ ? static_cast<double>(integer_) : double_;
}

// NaN gives 0, other values are rounded half away from zero, and out-of-range values are clamped.
// For example, 2.5 gives 3, -2.5 gives -3, and 1e19 gives INT64_MAX.
int64_t Node::integerValue() const {
  if (kind_ != Kind::Number) return 0;
  if (holdsInteger_) return integer_;
  if (std::isnan(double_)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  const double limit = 9223372036854775808.0;
  const double rounded = std::round(double_);
  if (rounded >= limit) return std::numeric_limits<int64_t>::max();
  // -2^63 itself fits as the int64 minimum, which is why this test is < and not <=.
  if (rounded < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(rounded);
}

const std::string& Node::stringValue() const { return kind_ == Kind::String ? string_ : emptyString(); }

// The reset drops any string, elements or members held before and clears holdsInteger_. setDouble
// relies on that reset to leave a number flagged as a double.
void Node::setBool(bool value) {
  *this = Node();
  kind_ = Kind::Bool;
  bool_ = value;
}

void Node::setInteger(int64_t value) {
  *this = Node();
  kind_ = Kind::Number;
  holdsInteger_ = true;
  integer_ = value;
}

void Node::setDouble(double value) {
  *this = Node();
  kind_ = Kind::Number;
  double_ = value;
}

void Node::setString(std::string bytes) {
  *this = Node();
  kind_ = Kind::String;
  string_ = std::move(bytes);
}

// The static empty list keeps the returned reference valid when the node is not an array.
const Node::Elements& Node::elements() const {
  static const Elements none;
  return kind_ == Kind::Array ? elements_ : none;
}

const Node::Members& Node::members() const {
  static const Members none;
  return kind_ == Kind::Object ? members_ : none;
}

// Appending to a node that is not an array is silently ignored.
void Node::append(Node element) {
  if (kind_ == Kind::Array) elements_.push_back(std::move(element));
}

Node* Node::find(const std::string& key) {
  if (kind_ != Kind::Object) return nullptr;
  auto found = members_.find(key);
  return found == members_.end() ? nullptr : &found->second;
}

// Reuses the non-const lookup, which does not modify the node.
const Node* Node::find(const std::string& key) const { return const_cast<Node*>(this)->find(key); }

Node* Node::insert(const std::string& key, Node value) {
  if (kind_ != Kind::Object) return nullptr;
  // try_emplace keeps an existing value under key and discards value. The pointer goes to
  // whichever member is stored.
  return &members_.try_emplace(key, std::move(value)).first->second;
}

Node* Node::assign(const std::string& key, Node value) {
  if (kind_ != Kind::Object) return nullptr;
  // operator[] creates a default member first when key is new, then the move overwrites it.
  Node& member = members_[key];
  member = std::move(value);
  return &member;
}

bool operator==(const Node& a, const Node& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Node::Kind::Null:
      return true;
    case Node::Kind::Bool:
      return a.bool_ == b.bool_;
    case Node::Kind::Number:
      // An integer 1 and a double 1.0 compare unequal, and a NaN double never equals itself.
      if (a.holdsInteger_ != b.holdsInteger_) return false;
      return a.holdsInteger_ ? a.integer_ == b.integer_ : a.double_ == b.double_;
    case Node::Kind::String:
      return a.string_ == b.string_;
    case Node::Kind::Array:
      return a.elements_ == b.elements_;
    case Node::Kind::Object:
      return a.members_ == b.members_;
  }
  return false;
}

}  // namespace json
}  // namespace hdi
