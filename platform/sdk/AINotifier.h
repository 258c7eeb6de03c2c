/* Subscriptions to the host's notifications. */
#ifndef TYPECOVE_SDK_AINOTIFIER_H
#define TYPECOVE_SDK_AINOTIFIER_H

#include "AIMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAINotifierSuite "AI Notifier Suite"
#define kAINotifierSuiteVersion 4

typedef struct AINotifierSuite {
  /* Subscribes self to notifications of type; each arrives as "AI Notifier"/"AI Notify". */
  AIErr (*AddNotifier)(SPPluginRef self, const char* name, const char* type, AINotifierHandle* notifier);
  /* Ends the subscription; the handle dies. */
  AIErr (*RemoveNotifier)(AINotifierHandle notifier);
} AINotifierSuite;

#ifdef __cplusplus
}
#endif

#endif
