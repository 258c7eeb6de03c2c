/* The default browser. */
#ifndef TYPECOVE_SDK_AIURL_H
#define TYPECOVE_SDK_AIURL_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIURLSuite "AI URL Suite"
#define kAIURLSuiteVersion 5

typedef struct AIURLSuite {
  /* Hands url to the default browser and returns at once (here the address is recorded); *opened
     becomes non-zero. opened may be NULL. [main thread] */
  AIErr (*OpenURL)(const char* url, AIBoolean* opened);
} AIURLSuite;

#ifdef __cplusplus
}
#endif

#endif
