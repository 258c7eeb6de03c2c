/* The art objects of the current document, by type. */
#ifndef TYPECOVE_SDK_AIMATCHINGART_H
#define TYPECOVE_SDK_AIMATCHINGART_H

#include "AIArtTypes.h"
#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIMatchingArtSuite "AI Matching Art Suite"
#define kAIMatchingArtSuiteVersion 7

typedef struct AIMatchingArtSuite {
  /* Every art object of artType in the current document, in document order. The array is host-owned
     and valid until the next call; *count 0 and *matches NULL when nothing matches or no document is
     open. [main thread] */
  AIErr (*GetMatchingArt)(int32_t artType, const AIArtHandle** matches, int32_t* count);
} AIMatchingArtSuite;

#ifdef __cplusplus
}
#endif

#endif
