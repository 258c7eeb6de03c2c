/* The host's menus: items a plug-in adds to the host's menu groups, and groups its items open as
   sub-menus. An unknown or removed item or group is recorded. */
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
  /* Adds an enabled, unchecked item showing text at the end of group; "AI Menu"/"AI Go" reaches self
     when it is chosen. self must be the caller's own reference (another is recorded and refused).
     itemName (NULL: "") is the plug-in's own key for the item. [main thread] */
  AIErr (*AddMenuItem)(SPPluginRef self, const char* itemName, AIMenuGroup group, const char* text,
                       AIMenuItemHandle* item);
  /* Removes the item, and the group it opens with that group's items, from the menus; their handles
     die. [main thread] */
  AIErr (*RemoveMenuItem)(AIMenuItemHandle item);
  /* The item's text, host-owned until the next SetItemText of the item. [main thread] */
  AIErr (*GetItemText)(AIMenuItemHandle item, const char** text);
  /* Replaces the item's text. [main thread] */
  AIErr (*SetItemText)(AIMenuItemHandle item, const char* text);
  /* Shows (non-zero) or clears the item's check mark. [main thread] */
  AIErr (*CheckItem)(AIMenuItemHandle item, AIBoolean checked);
  /* Whether the item shows a check mark. [main thread] */
  AIErr (*IsItemChecked)(AIMenuItemHandle item, AIBoolean* checked);
  /* Enables (non-zero) or disables the item; a disabled item cannot be chosen. [main thread] */
  AIErr (*EnableItem)(AIMenuItemHandle item, AIBoolean enabled);
  /* Whether the item is enabled. [main thread] */
  AIErr (*IsItemEnabled)(AIMenuItemHandle item, AIBoolean* enabled);
  /* A new group called name that parentItem opens as its sub-menu. Refused (and recorded) when a group
     of that name exists or the item opens one already. options is not used. [main thread] */
  AIErr (*AddMenuGroupAsSubMenu)(const char* name, int32_t options, AIMenuItemHandle parentItem,
                                 AIMenuGroup* group);
  /* A built-in group by name (k...MenuGroup); kAINotFoundError and NULL for another name.
     [main thread] */
  AIErr (*GetBuiltinMenuGroup)(const char* name, AIMenuGroup* group);
  /* Number of groups, built-in and made by plug-ins. [main thread] */
  AIErr (*CountMenuGroups)(int32_t* count);
  /* The group at index (0 to the count - 1) in the host's index order; kSPBadParameterError and NULL
     outside. [main thread] */
  AIErr (*GetNthMenuGroup)(int32_t index, AIMenuGroup* group);
  /* The item whose sub-menu the group is; NULL for a group no item opens. [main thread] */
  AIErr (*GetMenuGroupItem)(AIMenuGroup group, AIMenuItemHandle* item);
  /* Removes a group and the item that opens it, with the group's items; a built-in group is refused
     (and recorded). [main thread] */
  AIErr (*RemoveMenuGroup)(AIMenuGroup group);
} AIMenuSuite;

#ifdef __cplusplus
}
#endif

#endif
