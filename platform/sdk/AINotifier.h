/* Subscriptions to the host's notifications (document actions, application start and shutdown). */
#ifndef TYPECOVE_SDK_AINOTIFIER_H
#define TYPECOVE_SDK_AINOTIFIER_H

#include "AIMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAINotifierSuite "AI Notifier Suite"
#define kAINotifierSuiteVersion 4

typedef struct AINotifierSuite {
  /* Subscribes self to notifications of type (k...Notifier); each arrives as "AI Notifier"/"AI Notify"
     with *notifier, until RemoveNotifier or the plug-in's unload. self must be the caller's own
     reference (another is recorded and refused); name (NULL: "") only labels it. [main thread] */
  AIErr (*AddNotifier)(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
  /* Ends the subscription; the handle dies. An unknown or ended one is recorded. [main thread] */
  AIErr (*RemoveNotifier)(AINotifierHandle notifier);
} AINotifierSuite;

#ifdef __cplusplus
}
#endif

#endif
