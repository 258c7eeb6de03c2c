/* Host suites the kit uses for menus, notifiers, timers, application preferences, runtime facts,
   the browser and the document list. */
#ifndef TYPECOVE_SDK_AIKITSUITES_H
#define TYPECOVE_SDK_AIKITSUITES_H

#include "AIMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIDocument* AIDocumentHandle;

/* ---- Menus ---- */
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

/* ---- Notifiers ---- */
#define kAINotifierSuite "AI Notifier Suite"
#define kAINotifierSuiteVersion 4

typedef struct AINotifierSuite {
  /* Subscribes self to notifications of type; each arrives as "AI Notifier"/"AI Notify". */
  AIErr (*AddNotifier)(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
  /* Ends the subscription; the handle dies. */
  AIErr (*RemoveNotifier)(AINotifierHandle notifier);
} AINotifierSuite;

/* ---- Timers ---- */
#define kAITimerSuite "AI Timer Suite"
#define kAITimerSuiteVersion 5

typedef struct AITimerSuite {
  /* Sends "AI Timer"/"AI Go" to self every period ticks (60 ticks a second) of host time. */
  AIErr (*AddTimer)(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer);
  AIErr (*RemoveTimer)(AITimerHandle timer);
} AITimerSuite;

/* ---- Application preferences ---- */
#define kAIPreferenceSuite "AI Preference Suite"
#define kAIPreferenceSuiteVersion 7

typedef struct AIPreferenceSuite {
  /* Reads the integer stored under prefix/suffix; kAINotFoundError leaves *value untouched. */
  AIErr (*GetIntegerPreference)(const char* prefix, const char* suffix, int32_t* value);
  /* Stores an integer under prefix/suffix; kept across runs of the host. */
  AIErr (*PutIntegerPreference)(const char* prefix, const char* suffix, int32_t value);
} AIPreferenceSuite;

/* ---- Runtime facts ---- */
#define kAIRuntimeSuite "AI Runtime Suite"
#define kAIRuntimeSuiteVersion 16

typedef struct AIRuntimeSuite {
  AIErr (*GetAppMajorVersion)(int32_t* major);
  /* Registration texts, UTF-8, host-owned; "" when unknown. */
  AIErr (*GetUserName)(const char** name);
  AIErr (*GetUserOrganization)(const char** organization);
} AIRuntimeSuite;

/* ---- Browser ---- */
#define kAIURLSuite "AI URL Suite"
#define kAIURLSuiteVersion 5

typedef struct AIURLSuite {
  /* Hands the address to the default browser. */
  AIErr (*OpenURL)(const char* url, AIBoolean* opened);
} AIURLSuite;

/* ---- Open documents ---- */
#define kAIDocumentListSuite "AI Document List Suite"
#define kAIDocumentListSuiteVersion 9

typedef struct AIDocumentListSuite {
  AIErr (*Count)(int32_t* count);
  AIErr (*GetNthDocument)(int32_t index, AIDocumentHandle* document);
  /* The current document; kAINoDocumentError and NULL when none is open. */
  AIErr (*GetCurrentDocument)(AIDocumentHandle* document);
} AIDocumentListSuite;

#ifdef __cplusplus
}
#endif

#endif
