/* Facts about the running host: its version and the registration of its user. */
#ifndef TYPECOVE_SDK_AIRUNTIME_H
#define TYPECOVE_SDK_AIRUNTIME_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIRuntimeSuite "AI Runtime Suite"
#define kAIRuntimeSuiteVersion 16

typedef struct AIRuntimeSuite {
  /* The running host's major version number. [main thread] */
  AIErr (*GetAppMajorVersion)(int32_t* major);
  /* The registered user's name; "" when unknown. Host-owned: copy it before the message returns.
     [main thread] */
  AIErr (*GetUserName)(const char** name);
  /* The registered organisation; "" when unknown. Host-owned: copy it before the message returns.
     [main thread] */
  AIErr (*GetUserOrganization)(const char** organization);
} AIRuntimeSuite;

#ifdef __cplusplus
}
#endif

#endif
