/* Repeating timers on host time. */
#ifndef TYPECOVE_SDK_AITIMER_H
#define TYPECOVE_SDK_AITIMER_H

#include "AIMessages.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAITimerSuite "AI Timer Suite"
#define kAITimerSuiteVersion 5

typedef struct AITimerSuite {
  /* Sends "AI Timer"/"AI Go" with *timer to self every periodTicks (60 ticks a second) of host time,
     the first one period from now, until RemoveTimer or the plug-in's unload. self must be the caller's
     own reference and periodTicks positive (else recorded and refused); name (NULL: "") only labels it.
     [main thread] */
  AIErr (*AddTimer)(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer);
  /* Stops the timer; the handle dies. An unknown or removed one is recorded. [main thread] */
  AIErr (*RemoveTimer)(AITimerHandle timer);
} AITimerSuite;

#ifdef __cplusplus
}
#endif

#endif
