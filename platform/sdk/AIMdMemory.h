/* Blocks of memory the host allocates for a plug-in. */
#ifndef TYPECOVE_SDK_AIMDMEMORY_H
#define TYPECOVE_SDK_AIMDMEMORY_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIMdMemorySuite "AI MdMemory Suite"
#define kAIMdMemorySuiteVersion 3

typedef struct AIMdMemorySuite {
  AIErr (*NewHandle)(int32_t size, void** handle);
  AIErr (*DisposeHandle)(void* handle);
} AIMdMemorySuite;

#ifdef __cplusplus
}
#endif

#endif
