// Host menus: built-in groups in index order, groups made by plug-ins, and their items. Handles stay
// safe after removal: a removed item or group is kept, marked dead, so misuse is recorded, not a crash.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AIMessages.h"

namespace aihost {

class Host;

// What the user sees of one item.
struct MenuItemView {
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool foreign = false;   // made by another plug-in, not by the loaded one
  std::string subGroup;   // name of the group the item opens; "" for a plain item
};

struct MenuGroupView {
  std::string name;
  bool builtin = false;
  std::vector<MenuItemView> items;
};

class Menus {
 public:
  explicit Menus(Host& host);
  ~Menus();
  void installSuites();

  // Every live group in index order: the built-in ones, then the others in the order they were made.
  std::vector<MenuGroupView> groups() const;
  // The lines of the `menus` command.
  std::vector<std::string> describe() const;
  // The first live item showing text, in group index order; false when there is none.
  bool findItem(const std::string& text, MenuItemView& item) const;

  // A group that another plug-in made: an item showing name at the end of the built-in group parent,
  // opening a new group called name. False and a reason when parent is no built-in group.
  bool addForeignGroup(const std::string& parent, const std::string& name, std::string& error);
  // The user chooses the first live item showing text (in the group named group, when one is given):
  // "AI Menu"/"AI Go" to the plug-in that made it. False and a reason when no such item can be chosen
  // (none, disabled, opens a sub-menu, not ours).
  bool choose(const std::string& text, std::string& error, const std::string& group = "");
  // "AI Menu"/"AI Update", as before the host shows a menu.
  void update();

  // The menu suite's work; the C functions only forward here.
  AIErr addItem(SPPluginRef self, const char* itemName, AIMenuGroup group, const char* text,
                AIMenuItemHandle* item);
  AIErr removeItem(AIMenuItemHandle item);
  AIErr itemText(AIMenuItemHandle item, const char** text);
  AIErr setItemText(AIMenuItemHandle item, const char* text);
  AIErr checkItem(AIMenuItemHandle item, bool checked);
  AIErr isItemChecked(AIMenuItemHandle item, AIBoolean* checked);
  AIErr enableItem(AIMenuItemHandle item, bool enabled);
  AIErr isItemEnabled(AIMenuItemHandle item, AIBoolean* enabled);
  AIErr addGroupAsSubMenu(const char* name, AIMenuItemHandle parentItem, AIMenuGroup* group);
  AIErr builtinGroup(const char* name, AIMenuGroup* group);
  AIErr countGroups(int32_t* count);
  AIErr nthGroup(int32_t index, AIMenuGroup* group);
  AIErr groupItem(AIMenuGroup group, AIMenuItemHandle* item);
  AIErr removeGroup(AIMenuGroup group);

 private:
  struct Group;
  struct Item {
    SPPluginRef owner = nullptr;  // null: another plug-in's
    std::string key;              // the plug-in's own name for the item
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool removed = false;
    Group* group = nullptr;
    Group* subGroup = nullptr;
  };
  struct Group {
    std::string name;
    bool builtin = false;
    bool removed = false;
    Item* parent = nullptr;
    std::vector<Item*> items;
  };

  // The live item or group behind a handle; null (and a recorded problem naming function) otherwise.
  Item* liveItem(AIMenuItemHandle handle, const char* function);
  Group* liveGroup(AIMenuGroup handle, const char* function);
  // A check mark or the enabled state of the item behind handle.
  AIErr setFlag(AIMenuItemHandle handle, const char* function, bool Item::*flag, bool value);
  AIErr readFlag(AIMenuItemHandle handle, const char* function, bool Item::*flag, AIBoolean* value);
  Group* builtinGroupNamed(const std::string& name) const;
  const Item* chosenItem(const std::string& text, const std::string& group = "") const;
  std::vector<const Group*> liveGroups() const;
  Item& newItem(Group& group, SPPluginRef owner, const std::string& key, const std::string& text);
  Group& newGroup(const std::string& name, Item* parent);
  void removeItemFromMenus(Item& item);
  void removeGroupFromMenus(Group& group);
  static MenuItemView view(const Item& item);

  Host& host_;
  std::vector<std::unique_ptr<Group>> groups_;  // index order; removed groups stay, marked
  std::vector<std::unique_ptr<Item>> items_;    // every item ever made
};

}  // namespace aihost
