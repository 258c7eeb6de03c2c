/* The host's menus: items a plug-in adds to its groups, and sub-menus. */
#ifndef TYPECOVE_SDK_AIMENU_H
#define TYPECOVE_SDK_AIMENU_H

#include "AIMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIMenuSuite "AI Menu Suite"
#define kAIMenuSuiteVersion 12

/* Names of the host's built-in menu groups. */
#define kAboutMenuGroup "About"
#define kPreferencesMenuGroup "Preferences"
#define kTypeUtilitiesMenuGroup "Type Utilities"
#define kToolPalettesMenuGroup "Tool Palettes"

typedef struct AIMenuSuite {
  /* Adds an item showing text at the end of group; "AI Menu"/"AI Go" reaches self when it is chosen.
     itemName is the plug-in's own key for the item. */
  AIErr (*AddMenuItem)(SPPluginRef self, const char* itemName, AIMenuGroup group, const char* text,
                       AIMenuItemHandle* item);
  /* Removes the item (and the group it opens, if any) from the menus; the handle dies. */
  AIErr (*RemoveMenuItem)(AIMenuItemHandle item);
  /* The item's text, host-owned until the item changes. */
  AIErr (*GetItemText)(AIMenuItemHandle item, const char** text);
  AIErr (*SetItemText)(AIMenuItemHandle item, const char* text);
  AIErr (*CheckItem)(AIMenuItemHandle item, AIBoolean checked);
  AIErr (*IsItemChecked)(AIMenuItemHandle item, AIBoolean* checked);
  AIErr (*EnableItem)(AIMenuItemHandle item, AIBoolean enabled);
  AIErr (*IsItemEnabled)(AIMenuItemHandle item, AIBoolean* enabled);
  /* Makes a new group that parentItem opens as its sub-menu. */
  AIErr (*AddMenuGroupAsSubMenu)(const char* name, int32_t options, AIMenuItemHandle parentItem,
                                 AIMenuGroup* group);
  /* A built-in group by name (k...MenuGroup). */
  AIErr (*GetBuiltinMenuGroup)(const char* name, AIMenuGroup* group);
  /* Every group, built-in and made by plug-ins, in the host's index order. */
  AIErr (*CountMenuGroups)(int32_t* count);
  AIErr (*GetNthMenuGroup)(int32_t index, AIMenuGroup* group);
  /* The item whose sub-menu the group is; NULL for a group no item opens. */
  AIErr (*GetMenuGroupItem)(AIMenuGroup group, AIMenuItemHandle* item);
  /* Removes a group and the item that opens it. */
  AIErr (*RemoveMenuGroup)(AIMenuGroup group);
} AIMenuSuite;

#ifdef __cplusplus
}
#endif

#endif
