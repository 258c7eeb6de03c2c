/* Facts about the running host: its version and its registration. */
#ifndef TYPECOVE_SDK_AIRUNTIME_H
#define TYPECOVE_SDK_AIRUNTIME_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIRuntimeSuite "AI Runtime Suite"
#define kAIRuntimeSuiteVersion 16

typedef struct AIRuntimeSuite {
  AIErr (*GetAppMajorVersion)(int32_t* major);
  /* Registration texts, UTF-8, host-owned; "" when unknown. */
  AIErr (*GetUserName)(const char** name);
  AIErr (*GetUserOrganization)(const char** organization);
} AIRuntimeSuite;

#ifdef __cplusplus
}
#endif

#endif
