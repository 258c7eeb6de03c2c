/* The host's application preferences: integers under a prefix and a suffix. */
#ifndef TYPECOVE_SDK_AIPREFERENCE_H
#define TYPECOVE_SDK_AIPREFERENCE_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIPreferenceSuite "AI Preference Suite"
#define kAIPreferenceSuiteVersion 7

typedef struct AIPreferenceSuite {
  /* Reads the integer stored under prefix/suffix; kAINotFoundError leaves *value untouched. */
  AIErr (*GetIntegerPreference)(const char* prefix, const char* suffix, int32_t* value);
  /* Stores an integer under prefix/suffix; kept across runs of the host. */
  AIErr (*PutIntegerPreference)(const char* prefix, const char* suffix, int32_t value);
} AIPreferenceSuite;

#ifdef __cplusplus
}
#endif

#endif
