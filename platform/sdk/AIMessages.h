/* Host messages for notifiers, menus and timers, and the notifier types this system uses. */
#ifndef TYPECOVE_SDK_AIMESSAGES_H
#define TYPECOVE_SDK_AIMESSAGES_H

#include "SPMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AINotifier* AINotifierHandle;
typedef struct _AIMenuItem* AIMenuItemHandle;
typedef struct _AIMenuGroup* AIMenuGroup;
typedef struct _AITimer* AITimerHandle;

#define kCallerAINotify "AI Notifier"
#define kSelectorAINotify "AI Notify"
#define kCallerAIMenu "AI Menu"
#define kSelectorAIGoMenuItem "AI Go"
#define kSelectorAIUpdateMenuItem "AI Update"
#define kCallerAITimer "AI Timer"
#define kSelectorAIGoTimer "AI Go"

#define kAIApplicationStartedNotifier "AI Application Started Notifier"
#define kAIApplicationShutdownNotifier "AI Application Shutdown Notifier"
#define kAIDocumentChangedNotifier "AI Document Changed Notifier"
#define kAIDocumentClosedNotifier "AI Document Closed Notifier"
#define kAIDocumentOpenedNotifier "AI Document Opened Notifier"
#define kAIDocumentNewNotifier "AI Document New Notifier"
#define kAIBeforeSaveNotifier "AI Command Notifier: Before Save"
#define kAIAfterSaveNotifier "AI Command Notifier: After Save"
#define kAIBeforeSaveAsNotifier "AI Command Notifier: Before Save As"
#define kAIAfterSaveAsNotifier "AI Command Notifier: After Save As"
#define kAIBeforeSaveACopyAsNotifier "AI Command Notifier: Before Save A Copy As"

typedef struct AINotifierMessage {
  SPMessageData d;
  AINotifierHandle notifier; /* the subscription that matched */
  const char* type;          /* the notifier type */
  void* notifyData;          /* unused here: NULL */
} AINotifierMessage;

typedef struct AIMenuMessage {
  SPMessageData d;
  AIMenuItemHandle menuItem; /* "AI Go": the chosen item; "AI Update": NULL (update every item) */
} AIMenuMessage;

typedef struct AITimerMessage {
  SPMessageData d;
  AITimerHandle timer;
} AITimerMessage;

#ifdef __cplusplus
}
#endif

#endif
