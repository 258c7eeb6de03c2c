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
  /* A new block of size bytes (size 0 or more) into *handle, the caller's until DisposeHandle;
     kSPOutOfMemoryError when there is no room. Blocks left at the plug-in's unload are freed and
     reported. [main thread] */
  AIErr (*NewHandle)(int32_t size, void** handle);
  /* Frees a block NewHandle made; NULL is ignored; any other pointer, or a block freed already, is
     recorded and refused. [main thread] */
  AIErr (*DisposeHandle)(void* handle);
} AIMdMemorySuite;

#ifdef __cplusplus
}
#endif

#endif
