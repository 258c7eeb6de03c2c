/*
 * Typed preference values read and written through the node each entry is bound to. An unbound
 * entry reads false, 0 or an empty string, and ignores writes.
 */
#include "hdicore/PrefEntries.h"

namespace hdi {
namespace core {

bool BoolPref::value() const { return node_ && current().boolValue(); }

void BoolPref::setValue(bool value) {
  if (node_) node_->setBool(value);
}

int64_t NumberPref::value() const { return node_ ? current().integerValue() : 0; }

void NumberPref::setValue(int64_t value) {
  if (node_) node_->setInteger(value);
}

std::string StringPref::value() const { return node_ ? current().stringValue() : std::string(); }

void StringPref::setValue(const std::string& value) {
  if (node_) node_->setString(value);
}

}  // namespace core
}  // namespace hdi
