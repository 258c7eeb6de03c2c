// Host menus: groups and items. Handles share one underlying object; empty handles do nothing.
#pragma once

#include <memory>
#include <string>

#include "AIMessages.h"
#include "hdicore/Callback.h"

namespace hdi {
namespace core {

// The kit's codes for the host's built-in menu groups.
enum BuiltinMenuGroup {
  AboutMenuGroup = 10,
  PreferencesMenuGroup = 270,
  TypeUtilitiesMenuGroup = 600,
  WindowToolPalettesMenuGroup = 790
};

class MenuGroup {
 public:
  MenuGroup();
  // A new group named name, opened by a new item of that name in a built-in group.
  MenuGroup(BuiltinMenuGroup parent, const std::string& name, int32_t options);
  // A handle on an existing host group and the item that opens it (either may be null).
  MenuGroup(AIMenuItemHandle item, AIMenuGroup group);

  bool isEmpty() const;
  // True when no host item opens the group, so it has no name to compare.
  bool hasNoGroup() const;
  // The text of the item that opens the group; "" when there is none.
  std::string name() const;
  AIMenuItemHandle itemHandle() const;
  AIMenuGroup groupHandle() const;
  // True when this handle's group was made by this plug-in (the creating constructor).
  bool createdHere() const;
  // Removes the group and its opening item from the host menus.
  void removeFromMenu();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

class MenuItem {
 public:
  MenuItem();
  // A new item at the end of a built-in group; callback runs when the user chooses it.
  MenuItem(BuiltinMenuGroup group, const std::string& text, const Callback& callback);
  // A new item at the end of a group.
  MenuItem(const MenuGroup& group, const std::string& text, const Callback& callback);

  bool isEmpty() const;
  std::string text() const;
  bool checked() const;
  void setChecked(bool checked);
  bool enabled() const;
  void setEnabled(bool enabled);
  AIMenuItemHandle handle() const;
  // The item leaves the host menus; the handle stays but does nothing afterwards.
  void removeFromMenu();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace core
}  // namespace hdi
