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
  /* Hands the address to the default browser. */
  AIErr (*OpenURL)(const char* url, AIBoolean* opened);
} AIURLSuite;

#ifdef __cplusplus
}
#endif

#endif
