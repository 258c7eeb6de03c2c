// A JSON value tree: null, bool, number, string, array or object.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace hdi {
namespace json {

class Node {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  // Keys compare as unsigned bytes (a prefix sorts first); each key is held once. Values stay at
  // their address while members are added, so a member may be referred to while the object grows.
  using Members = std::map<std::string, Node>;
  using Elements = std::vector<Node>;

  Node() = default;  // null

  static Node boolean(bool value);
  static Node integer(int64_t value);
  static Node real(double value);
  static Node string(std::string bytes);
  static Node array();
  static Node object();

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }
  // A number that holds a 64-bit integer (as opposed to a double).
  bool isInteger() const { return kind_ == Kind::Number && holdsInteger_; }

  // Each reads its own kind and gives false, 0 or "" for any other.
  bool boolValue() const;
  double doubleValue() const;
  // A double is rounded to the nearest integer, halves away from zero, clamped to the int64 range.
  int64_t integerValue() const;
  const std::string& stringValue() const;

  // Each turns the node into that kind.
  void setBool(bool value);
  void setInteger(int64_t value);
  void setDouble(double value);
  void setString(std::string bytes);

  // Empty for a node that is not an array or object.
  const Elements& elements() const;
  const Members& members() const;

  // Array only (ignored otherwise).
  void append(Node element);

  // Object only: the member of that key, or null when there is none or this is not an object.
  Node* find(const std::string& key);
  const Node* find(const std::string& key) const;
  // Adds the member unless the key is already there (the first one stays); returns the member that
  // now holds the key, or null when this is not an object.
  Node* insert(const std::string& key, Node value);
  // Adds or replaces the member; returns it, or null when this is not an object.
  Node* assign(const std::string& key, Node value);

  // Same kinds and values; an integer never equals a double.
  friend bool operator==(const Node& a, const Node& b);
  friend bool operator!=(const Node& a, const Node& b) { return !(a == b); }

 private:
  Kind kind_ = Kind::Null;
  bool holdsInteger_ = false;
  bool bool_ = false;
  int64_t integer_ = 0;
  double double_ = 0.0;
  std::string string_;
  Elements elements_;
  Members members_;
};

}  // namespace json
}  // namespace hdi
