/*
 * Keeps the host's menu model: the built-in groups the host makes itself, plus the groups and
 * items a plug-in adds through the AI Menu Suite, and lets a job choose an item as a user would.
 * Each suite entry point hands its arguments to the matching Menus method through onHost. Those
 * methods check every item or group handle against the objects they have made, and record a
 * problem for a null, unknown or removed one. Handles are the addresses of Item and Group objects
 * held by unique_ptr. Removal only flags an object and unhooks it from its group, so a stale
 * handle can still be told apart from one never handed out. update and choose send menu messages
 * only once the host has started.
 */
#include "aihost/Menus.h"

#include "AIMenu.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

// The host's built-in groups in index order; the kit's four among others, so that order matters.
const char* const kBuiltinGroups[] = {kAboutMenuGroup,         "Open Document",     "Save Document",
                                      kPreferencesMenuGroup,   "Edit Text",         kTypeUtilitiesMenuGroup,
                                      "Object Attributes",     "Window Utilities",  kToolPalettesMenuGroup,
                                      "Help Menu"};

// An item's handle is its Item object's address; liveItem maps a handle back by comparing it
// against these addresses.
AIMenuItemHandle handleOf(const void* item) {
  return reinterpret_cast<AIMenuItemHandle>(const_cast<void*>(item));
}
AIMenuGroup groupHandleOf(const void* group) { return reinterpret_cast<AIMenuGroup>(const_cast<void*>(group)); }

AIErr addMenuItem(SPPluginRef self, const char* itemName, AIMenuGroup group, const char* text,
                  AIMenuItemHandle* item) {
  // The Menus method fills the out-parameter and gives the error code.
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().addItem(self, itemName, group, text, item); });
}
AIErr removeMenuItem(AIMenuItemHandle item) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().removeItem(item); });
}
AIErr getItemText(AIMenuItemHandle item, const char** text) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().itemText(item, text); });
}
AIErr setItemText(AIMenuItemHandle item, const char* text) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().setItemText(item, text); });
}
AIErr checkItem(AIMenuItemHandle item, AIBoolean checked) {
  // Any nonzero AIBoolean counts as true.
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().checkItem(item, checked != 0); });
}
AIErr isItemChecked(AIMenuItemHandle item, AIBoolean* checked) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().isItemChecked(item, checked); });
}
AIErr enableItem(AIMenuItemHandle item, AIBoolean enabled) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().enableItem(item, enabled != 0); });
}
AIErr isItemEnabled(AIMenuItemHandle item, AIBoolean* enabled) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().isItemEnabled(item, enabled); });
}
// The int32_t argument is not used; only the name and the parent item shape the new group.
AIErr addMenuGroupAsSubMenu(const char* name, int32_t, AIMenuItemHandle parentItem, AIMenuGroup* group) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().addGroupAsSubMenu(name, parentItem, group); });
}
AIErr getBuiltinMenuGroup(const char* name, AIMenuGroup* group) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().builtinGroup(name, group); });
}
AIErr countMenuGroups(int32_t* count) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().countGroups(count); });
}
AIErr getNthMenuGroup(int32_t index, AIMenuGroup* group) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().nthGroup(index, group); });
}
AIErr getMenuGroupItem(AIMenuGroup group, AIMenuItemHandle* item) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().groupItem(group, item); });
}
AIErr removeMenuGroup(AIMenuGroup group) {
  return onHost(kAIMenuSuite, [&](Host& host) { return host.menus().removeGroup(group); });
}

// The table is initialised by position, so the entries must follow the field order of AIMenuSuite,
// or a plug-in calling one function would reach another.
const AIMenuSuite kMenuSuite = {&addMenuItem,           &removeMenuItem,      &getItemText,     &setItemText,
                                &checkItem,             &isItemChecked,       &enableItem,      &isItemEnabled,
                                &addMenuGroupAsSubMenu, &getBuiltinMenuGroup, &countMenuGroups, &getNthMenuGroup,
                                &getMenuGroupItem,      &removeMenuGroup};

}  // namespace

Menus::Menus(Host& host) : host_(host) {
  // The built-in groups are made first, so they take the first indices that countGroups and
  // nthGroup report, in the order of kBuiltinGroups. They have no parent item.
  for (const char* name : kBuiltinGroups) newGroup(name, nullptr).builtin = true;
}

Menus::~Menus() = default;

void Menus::installSuites() { host_.suites().add(kAIMenuSuite, kAIMenuSuiteVersion, &kMenuSuite); }

std::vector<MenuGroupView> Menus::groups() const {
  std::vector<MenuGroupView> views;
  // Removed groups are left out; the rest come in creation order, each with its items in the order
  // they were added.
  for (const Group* group : liveGroups()) {
    MenuGroupView view{group->name, group->builtin, {}};
    for (const Item* item : group->items) view.items.push_back(Menus::view(*item));
    views.push_back(view);
  }
  return views;
}

std::vector<std::string> Menus::describe() const {
  std::vector<std::string> lines;
  for (const MenuGroupView& group : groups()) {
    lines.push_back("group " + quoted(group.name));
    for (const MenuItemView& item : group.items) {
      std::string line = "  item " + quoted(item.text);
      // The sub-group is always made after its parent item's group, so it also shows up further
      // down as its own group line.
      if (!item.subGroup.empty()) line += " > group " + quoted(item.subGroup);
      if (item.checked) line += " [x]";
      if (!item.enabled) line += " (disabled)";
      if (item.foreign) line += " (another plug-in)";
      lines.push_back(line);
    }
  }
  return lines;
}

bool Menus::findItem(const std::string& text, MenuItemView& item) const {
  // Gives the first item with that text in any live group, the same item choose picks when no
  // group name is given.
  const Item* found = chosenItem(text);
  if (found) item = view(*found);
  return found != nullptr;
}

bool Menus::addForeignGroup(const std::string& parent, const std::string& name, std::string& error) {
  Group* group = builtinGroupNamed(parent);
  if (!group) {
    error = "no built-in menu group " + inQuotes(parent);
    return false;
  }
  // The item has no owner, which marks it as another plug-in's: choose refuses it and describe
  // tags it. Its key and text are both the name, and it opens a group of the same name.
  Item& item = newItem(*group, nullptr, name, name);
  item.subGroup = &newGroup(name, &item);
  return true;
}

bool Menus::choose(const std::string& text, std::string& error, const std::string& group) {
  // The checks run in this order and the first that matches gives the error. Only an enabled item
  // that opens no sub-menu and belongs to the loaded, started plug-in is sent.
  const Item* item = chosenItem(text, group);
  if (!item) error = "no menu item " + inQuotes(text) + (group.empty() ? "" : " in group " + inQuotes(group));
  else if (!item->enabled) error = "menu item " + inQuotes(text) + " is disabled";
  else if (item->subGroup) error = "menu item " + inQuotes(text) + " opens a sub-menu";
  else if (!item->owner) error = "menu item " + inQuotes(text) + " belongs to another plug-in";
  else if (item->owner != host_.pluginRef() || !host_.started())
    error = "the plug-in that made menu item " + inQuotes(text) + " is not running";
  else {
    AIMenuMessage message{};
    message.menuItem = handleOf(item);
    // The plug-in learns which item was chosen from the handle. true is returned once the message
    // has gone; send's outcome is not looked at.
    host_.send(kCallerAIMenu, kSelectorAIGoMenuItem, &message.d);
    return true;
  }
  return false;
}

void Menus::update() {
  // Before start nothing is sent, and the items keep the flags they have.
  if (!host_.started()) return;
  AIMenuMessage message{};
  // The message is zeroed, so it names no menu item.
  host_.send(kCallerAIMenu, kSelectorAIUpdateMenuItem, &message.d);
}

AIErr Menus::addItem(SPPluginRef self, const char* itemName, AIMenuGroup groupHandle, const char* text,
                     AIMenuItemHandle* item) {
  // A null item or text is refused before anything is written. After that, *item is cleared first,
  // so any later failure leaves the caller a null handle.
  if (!item || !text) return kSPBadParameterError;
  *item = nullptr;
  // Items may be added only under the loaded plug-in's own reference; a null or different
  // reference is recorded as a problem.
  if (!self || self != host_.pluginRef()) {
    host_.recordProblem("AI Menu Suite: AddMenuItem " + inQuotes(text) + " with a plug-in reference that is not self");
    return kSPBadParameterError;
  }
  Group* group = liveGroup(groupHandle, "AddMenuItem");
  // A null itemName is stored as an empty key.
  if (!group) return kSPBadParameterError;
  *item = handleOf(&newItem(*group, self, itemName ? itemName : "", text));
  return kSPNoError;
}

AIErr Menus::removeItem(AIMenuItemHandle handle) {
  Item* item = liveItem(handle, "RemoveMenuItem");
  if (!item) return kSPBadParameterError;
  // The item stays in items_ flagged removed, so a later call with this handle reports a removed
  // item rather than an unknown one.
  removeItemFromMenus(*item);
  return kSPNoError;
}

AIErr Menus::itemText(AIMenuItemHandle handle, const char** text) {
  Item* item = liveItem(handle, "GetItemText");
  // The returned pointer points into the item's own string; it stays valid only until SetItemText
  // replaces that text.
  if (!item || !text) return kSPBadParameterError;
  *text = item->text.c_str();
  return kSPNoError;
}

AIErr Menus::setItemText(AIMenuItemHandle handle, const char* text) {
  Item* item = liveItem(handle, "SetItemText");
  if (!item || !text) return kSPBadParameterError;
  item->text = text;
  return kSPNoError;
}

AIErr Menus::checkItem(AIMenuItemHandle handle, bool checked) {
  // Checking and enabling share setFlag and readFlag, which take the Item field to touch as a
  // pointer to member.
  return setFlag(handle, "CheckItem", &Item::checked, checked);
}

AIErr Menus::isItemChecked(AIMenuItemHandle handle, AIBoolean* checked) {
  return readFlag(handle, "IsItemChecked", &Item::checked, checked);
}

AIErr Menus::enableItem(AIMenuItemHandle handle, bool enabled) {
  return setFlag(handle, "EnableItem", &Item::enabled, enabled);
}

AIErr Menus::isItemEnabled(AIMenuItemHandle handle, AIBoolean* enabled) {
  return readFlag(handle, "IsItemEnabled", &Item::enabled, enabled);
}

AIErr Menus::setFlag(AIMenuItemHandle handle, const char* function, bool Item::*flag, bool value) {
  Item* item = liveItem(handle, function);
  if (!item) return kSPBadParameterError;
  // Writes whichever field the caller named, for example &Item::enabled for EnableItem.
  item->*flag = value;
  return kSPNoError;
}

AIErr Menus::readFlag(AIMenuItemHandle handle, const char* function, bool Item::*flag, AIBoolean* value) {
  Item* item = liveItem(handle, function);
  if (!item || !value) return kSPBadParameterError;
  *value = item->*flag;
  return kSPNoError;
}

AIErr Menus::addGroupAsSubMenu(const char* name, AIMenuItemHandle parentHandle, AIMenuGroup* group) {
  if (!name || !group) return kSPBadParameterError;
  *group = nullptr;
  Item* parent = liveItem(parentHandle, "AddMenuGroupAsSubMenu");
  if (!parent) return kSPBadParameterError;
  // An item opens at most one group.
  if (parent->subGroup) {
    host_.recordProblem("AI Menu Suite: AddMenuGroupAsSubMenu on menu item " + inQuotes(parent->text) +
                        ", which already opens a group");
    return kSPBadParameterError;
  }
  // Names must be unique among live groups, built-in ones included. A removed group's name may
  // therefore be used again.
  for (const Group* existing : liveGroups()) {
    if (existing->name == name) {
      host_.recordProblem("AI Menu Suite: AddMenuGroupAsSubMenu " + inQuotes(name) + ": a group of that name exists");
      return kSPBadParameterError;
    }
  }
  // The link goes both ways: the item points to its group and the group records the item, which
  // groupItem reports and removeGroup uses.
  parent->subGroup = &newGroup(name, parent);
  *group = groupHandleOf(parent->subGroup);
  return kSPNoError;
}

AIErr Menus::builtinGroup(const char* name, AIMenuGroup* group) {
  if (!name || !group) return kSPBadParameterError;
  // Only groups made as built-in are searched. A miss clears *group and gives kAINotFoundError
  // rather than a bad-parameter error.
  Group* found = builtinGroupNamed(name);
  *group = found ? groupHandleOf(found) : nullptr;
  return found ? kSPNoError : kAINotFoundError;
}

AIErr Menus::countGroups(int32_t* count) {
  if (!count) return kSPBadParameterError;
  *count = static_cast<int32_t>(liveGroups().size());
  return kSPNoError;
}

AIErr Menus::nthGroup(int32_t index, AIMenuGroup* group) {
  if (!group) return kSPBadParameterError;
  // Indices count live groups only, so they shift on removal. With the ten built-in groups and one
  // sub-group, index 10 is the sub-group; once it is removed, index 10 is out of range.
  std::vector<const Group*> live = liveGroups();
  if (index < 0 || static_cast<size_t>(index) >= live.size()) {
    *group = nullptr;
    return kSPBadParameterError;
  }
  *group = groupHandleOf(live[static_cast<size_t>(index)]);
  return kSPNoError;
}

AIErr Menus::groupItem(AIMenuGroup handle, AIMenuItemHandle* item) {
  Group* group = liveGroup(handle, "GetMenuGroupItem");
  // A built-in group has no parent item and yields a null handle with success.
  if (!group || !item) return kSPBadParameterError;
  *item = group->parent ? handleOf(group->parent) : nullptr;
  return kSPNoError;
}

AIErr Menus::removeGroup(AIMenuGroup handle) {
  Group* group = liveGroup(handle, "RemoveMenuGroup");
  if (!group) return kSPBadParameterError;
  if (group->builtin) {
    host_.recordProblem("AI Menu Suite: RemoveMenuGroup of the built-in group " + inQuotes(group->name));
    return kSPBadParameterError;
  }
  // A sub-group is removed by removing the item that opens it, which takes the group and its items
  // down too.
  if (group->parent) removeItemFromMenus(*group->parent);
  else removeGroupFromMenus(*group);
  return kSPNoError;
}

Menus::Item* Menus::liveItem(AIMenuItemHandle handle, const char* function) {
  // Removed items are still scanned, because they stay in items_; each lookup is linear in all the
  // items ever made.
  for (const auto& item : items_) {
    if (handleOf(item.get()) != handle) continue;
    if (!item->removed) return item.get();
    host_.recordProblem(std::string("AI Menu Suite: ") + function + " on the removed menu item " +
                        inQuotes(item->text));
    return nullptr;
  }
  // A null handle and a handle that was never handed out are reported differently.
  host_.recordProblem(std::string("AI Menu Suite: ") + function + (handle ? " on an unknown" : " on no") +
                      " menu item");
  return nullptr;
}

Menus::Group* Menus::liveGroup(AIMenuGroup handle, const char* function) {
  for (const auto& group : groups_) {
    if (groupHandleOf(group.get()) != handle) continue;
    if (!group->removed) return group.get();
    host_.recordProblem(std::string("AI Menu Suite: ") + function + " on the removed menu group " +
                        inQuotes(group->name));
    return nullptr;
  }
  host_.recordProblem(std::string("AI Menu Suite: ") + function + (handle ? " on an unknown" : " on no") +
                      " menu group");
  return nullptr;
}

Menus::Group* Menus::builtinGroupNamed(const std::string& name) const {
  for (const auto& group : groups_)
    if (group->builtin && group->name == name) return group.get();
  return nullptr;
}

const Menus::Item* Menus::chosenItem(const std::string& text, const std::string& groupName) const {
  // An empty groupName matches any group. Groups are tried in creation order and items in
  // insertion order, so when two items share a text the first one wins. Removed items are already
  // gone from their group's list.
  for (const Group* group : liveGroups()) {
    if (!groupName.empty() && group->name != groupName) continue;
    for (const Item* item : group->items)
      if (item->text == text) return item;
  }
  return nullptr;
}

std::vector<const Menus::Group*> Menus::liveGroups() const {
  std::vector<const Group*> live;
  for (const auto& group : groups_)
    if (!group->removed) live.push_back(group.get());
  return live;
}

Menus::Item& Menus::newItem(Group& group, SPPluginRef owner, const std::string& key, const std::string& text) {
  // Each item has its own heap block owned by items_, so its address, which is its handle, stays
  // the same as items_ grows.
  items_.push_back(std::make_unique<Item>());
  Item& item = *items_.back();
  item.owner = owner;
  item.key = key;
  item.text = text;
  // The item keeps its group so that removal can take it out of that group's list.
  item.group = &group;
  group.items.push_back(&item);
  return item;
}

Menus::Group& Menus::newGroup(const std::string& name, Item* parent) {
  groups_.push_back(std::make_unique<Group>());
  Group& group = *groups_.back();
  group.name = name;
  group.parent = parent;
  return group;
}

void Menus::removeItemFromMenus(Item& item) {
  // Only the flag marks the item as gone; the Item object itself is kept.
  item.removed = true;
  auto& siblings = item.group->items;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (*it == &item) {
      // Leaving its group's list hides the item from views, from describe and from lookups by
      // text.
      siblings.erase(it);
      break;
    }
  }
  // A sub-menu's group and everything in it go with the item.
  if (item.subGroup) removeGroupFromMenus(*item.subGroup);
}

void Menus::removeGroupFromMenus(Group& group) {
  group.removed = true;
  // The list is copied because removeItemFromMenus erases each item from group.items, which would
  // break iteration over that same list.
  std::vector<Item*> items = group.items;
  for (Item* item : items) removeItemFromMenus(*item);
}

MenuItemView Menus::view(const Item& item) {
  MenuItemView view;
  view.text = item.text;
  view.checked = item.checked;
  view.enabled = item.enabled;
  // Items without an owner, such as those addForeignGroup makes, show as another plug-in's.
  view.foreign = item.owner == nullptr;
  view.subGroup = item.subGroup ? item.subGroup->name : "";
  return view;
}

}  // namespace aihost
