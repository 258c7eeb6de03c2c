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
  /* Sends "AI Timer"/"AI Go" to self every period ticks (60 ticks a second) of host time. */
  AIErr (*AddTimer)(SPPluginRef self, const char* name, int32_t periodTicks, AITimerHandle* timer);
  AIErr (*RemoveTimer)(AITimerHandle timer);
} AITimerSuite;

#ifdef __cplusplus
}
#endif

#endif
