/* The host's application preferences: integers under a prefix and a suffix, kept across runs of the
   host. */
#ifndef TYPECOVE_SDK_AIPREFERENCE_H
#define TYPECOVE_SDK_AIPREFERENCE_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIPreferenceSuite "AI Preference Suite"
#define kAIPreferenceSuiteVersion 7

typedef struct AIPreferenceSuite {
  /* The integer stored under prefix/suffix (prefix NULL: ""); kAINotFoundError leaves *value
     untouched. [main thread] */
  AIErr (*GetIntegerPreference)(const char* prefix, const char* suffix, int32_t* value);
  /* Stores value under prefix/suffix (prefix NULL: ""), replacing what was there; the host's file is
     written at once. [main thread] */
  AIErr (*PutIntegerPreference)(const char* prefix, const char* suffix, int32_t value);
} AIPreferenceSuite;

#ifdef __cplusplus
}
#endif

#endif
