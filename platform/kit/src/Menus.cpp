/*
 * These wrappers cover host menu groups and items. Each object holds a shared State, so copies
 * share the handles, and removeFromMenu through one copy empties them all. A MenuGroup is either
 * made by adding an item to a built-in group and hanging a submenu group from it, or wraps handles
 * the host already has. A MenuItem adds a host item and registers a clone of its callback with the
 * plugin's dispatcher, and removeFromMenu unregisters it. When creation fails, the state stays
 * null and isEmpty is true.
 */
#include "hdicore/Menus.h"

#include "AIMenu.h"
#include "HostSuites.h"
#include "PluginState.h"

namespace hdi {
namespace core {

namespace {

const AIMenuSuite* menuSuite() { return internal::pluginSuite<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion); }

// Gives null for any value outside the four cases, which builtinGroup turns into a null group.
const char* builtinGroupName(BuiltinMenuGroup group) {
  switch (group) {
    case AboutMenuGroup:
      return kAboutMenuGroup;
    case PreferencesMenuGroup:
      return kPreferencesMenuGroup;
    case TypeUtilitiesMenuGroup:
      return kTypeUtilitiesMenuGroup;
    case WindowToolPalettesMenuGroup:
      return kToolPalettesMenuGroup;
  }
  return nullptr;
}

AIMenuGroup builtinGroup(const AIMenuSuite& menus, BuiltinMenuGroup code) {
  const char* name = builtinGroupName(code);
  AIMenuGroup group = nullptr;
  // A null result here makes addItem refuse as well, so the constructor ends with an empty object.
  if (!name || menus.GetBuiltinMenuGroup(name, &group) != kSPNoError) return nullptr;
  return group;
}

// A new host item at the end of group; null when the host refuses it.
AIMenuItemHandle addItem(const AIMenuSuite& menus, AIMenuGroup group, const std::string& text) {
  AIMenuItemHandle item = nullptr;
  // The same text serves as both the item's name and its shown text. A plugin instance must exist,
  // since it is dereferenced without a check.
  if (!group ||
      menus.AddMenuItem(Plugin::instance()->pluginRef(), text.c_str(), group, text.c_str(), &item) != kSPNoError) {
    return nullptr;
  }
  return item;
}

// The text the host shows for item; "" when there is none.
std::string itemText(AIMenuItemHandle item) {
  const AIMenuSuite* menus = menuSuite();
  const char* text = nullptr;
  if (!item || !menus || menus->GetItemText(item, &text) != kSPNoError || !text) return "";
  return text;
}

}  // namespace

struct MenuGroup::State {
  AIMenuItemHandle item = nullptr;
  AIMenuGroup group = nullptr;
  bool createdHere = false;
};

MenuGroup::MenuGroup() = default;

// createdHere is set only on this path, after both the item and its submenu exist.
MenuGroup::MenuGroup(BuiltinMenuGroup parent, const std::string& name, int32_t options) {
  const AIMenuSuite* menus = menuSuite();
  if (!menus) return;
  const AIMenuItemHandle item = addItem(*menus, builtinGroup(*menus, parent), name);
  if (!item) return;
  AIMenuGroup group = nullptr;
  if (menus->AddMenuGroupAsSubMenu(name.c_str(), options, item, &group) != kSPNoError || !group) {
    // Removing the just-added item again means a failed submenu leaves no stray entry in the menu.
    menus->RemoveMenuItem(item);
    return;
  }
  state_ = std::make_shared<State>();
  state_->item = item;
  state_->group = group;
  state_->createdHere = true;
}

MenuGroup::MenuGroup(AIMenuItemHandle item, AIMenuGroup group) {
  // When both handles are null the object stays empty; otherwise createdHere stays false.
  if (!item && !group) return;
  state_ = std::make_shared<State>();
  state_->item = item;
  state_->group = group;
}

// True only when there is no state or neither handle is set.
bool MenuGroup::isEmpty() const { return !state_ || (!state_->item && !state_->group); }

bool MenuGroup::hasNoGroup() const { return !state_ || !state_->item; }

std::string MenuGroup::name() const { return itemText(itemHandle()); }

AIMenuItemHandle MenuGroup::itemHandle() const { return state_ ? state_->item : nullptr; }

AIMenuGroup MenuGroup::groupHandle() const { return state_ ? state_->group : nullptr; }

bool MenuGroup::createdHere() const { return state_ && state_->createdHere; }

void MenuGroup::removeFromMenu() {
  const AIMenuSuite* menus = menuSuite();
  if (isEmpty() || !menus) return;
  // When a group exists, only the group is passed to the host; the item alone is removed when
  // there is no group.
  if (state_->group) {
    menus->RemoveMenuGroup(state_->group);
  } else {
    menus->RemoveMenuItem(state_->item);
  }
  // Clearing both handles in the shared state empties every copy, so later calls return early.
  state_->item = nullptr;
  state_->group = nullptr;
}

struct MenuItem::State {
  AIMenuItemHandle item = nullptr;
  std::shared_ptr<Callback> callback;
};

namespace {

// A new item at the end of group whose choice the dispatcher hands to callback; null when the host
// refuses it.
std::shared_ptr<MenuItem::State> addChoosableItem(const AIMenuSuite& menus, AIMenuGroup group, const std::string& text,
                                                  const Callback& callback) {
  Dispatcher* dispatcher = Plugin::instance()->dispatcher();
  // The dispatcher is checked before the item is added, so no item is made that nothing would
  // dispatch.
  const AIMenuItemHandle item = dispatcher ? addItem(menus, group, text) : nullptr;
  if (!item) return nullptr;
  auto state = std::make_shared<MenuItem::State>();
  state->item = item;
  // The clone lets the caller's callback go away, and the shared pointer is held by both the state
  // and the dispatcher.
  state->callback.reset(callback.clone());
  dispatcher->addMenuItem(item, state->callback);
  return state;
}

using ItemFlagQuery = AIErr (*AIMenuSuite::*)(AIMenuItemHandle, AIBoolean*);
using ItemFlagSetter = AIErr (*AIMenuSuite::*)(AIMenuItemHandle, AIBoolean);

// Calls a function-pointer member of the suite; false when there is no item, no suite, or the call
// fails.
bool itemFlag(AIMenuItemHandle item, ItemFlagQuery query) {
  const AIMenuSuite* menus = menuSuite();
  AIBoolean flag = 0;
  return item && menus && (menus->*query)(item, &flag) == kSPNoError && flag;
}

void setItemFlag(AIMenuItemHandle item, ItemFlagSetter setter, bool flag) {
  const AIMenuSuite* menus = menuSuite();
  // The host's result is ignored.
  if (item && menus) (menus->*setter)(item, flag);
}

}  // namespace

MenuItem::MenuItem() = default;

MenuItem::MenuItem(BuiltinMenuGroup group, const std::string& text, const Callback& callback) {
  const AIMenuSuite* menus = menuSuite();
  if (menus) state_ = addChoosableItem(*menus, builtinGroup(*menus, group), text, callback);
}

MenuItem::MenuItem(const MenuGroup& group, const std::string& text, const Callback& callback) {
  const AIMenuSuite* menus = menuSuite();
  if (menus) state_ = addChoosableItem(*menus, group.groupHandle(), text, callback);
}

bool MenuItem::isEmpty() const { return !state_ || !state_->item; }

std::string MenuItem::text() const { return itemText(handle()); }

bool MenuItem::checked() const { return itemFlag(handle(), &AIMenuSuite::IsItemChecked); }

void MenuItem::setChecked(bool checked) { setItemFlag(handle(), &AIMenuSuite::CheckItem, checked); }

bool MenuItem::enabled() const { return itemFlag(handle(), &AIMenuSuite::IsItemEnabled); }

void MenuItem::setEnabled(bool enabled) { setItemFlag(handle(), &AIMenuSuite::EnableItem, enabled); }

AIMenuItemHandle MenuItem::handle() const { return state_ ? state_->item : nullptr; }

void MenuItem::removeFromMenu() {
  const AIMenuSuite* menus = menuSuite();
  if (isEmpty() || !menus) return;
  menus->RemoveMenuItem(state_->item);
  // The dispatcher is told to forget the same handle before it is cleared, so a later choice no
  // longer reaches the callback.
  if (Dispatcher* dispatcher = Plugin::instance()->dispatcher()) dispatcher->forgetMenuItem(state_->item);
  state_->item = nullptr;
}

}  // namespace core
}  // namespace hdi
