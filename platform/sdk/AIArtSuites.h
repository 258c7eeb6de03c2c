/* Art of a document: matching by type, text frames, and the suites the plug-in only holds. */
#ifndef TYPECOVE_SDK_AIARTSUITES_H
#define TYPECOVE_SDK_AIARTSUITES_H

#include "ATEText.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIArt* AIArtHandle;

/* Host art types. */
#define kAITextFrameArt 15

#define kAIMatchingArtSuite "AI Matching Art Suite"
#define kAIMatchingArtSuiteVersion 7

typedef struct AIMatchingArtSuite {
  /* Every art object of artType in the current document, in document order. The array is host-owned
     and valid until the next call; *count 0 and NULL without a document. */
  AIErr (*GetMatchingArt)(int32_t artType, const AIArtHandle** matches, int32_t* count);
} AIMatchingArtSuite;

#define kAITextFrameSuite "AI Text Frame Suite"
#define kAITextFrameSuiteVersion 4

typedef struct AITextFrameSuite {
  /* The frame's whole text as a new range reference (released through the ATE text suite). */
  AIErr (*GetATETextRange)(AIArtHandle frame, ATETextRangeRef* range);
} AITextFrameSuite;

#define kAIMdMemorySuite "AI MdMemory Suite"
#define kAIMdMemorySuiteVersion 3

typedef struct AIMdMemorySuite {
  AIErr (*NewHandle)(int32_t size, void** handle);
  AIErr (*DisposeHandle)(void* handle);
} AIMdMemorySuite;

#define kAIATEPaintSuite "AIATE Paint Suite"
#define kAIATEPaintSuiteVersion 3

typedef struct AIATEPaintSuite {
  /* Whether the features set a fill colour. */
  AIErr (*HasFillColor)(ATECharFeaturesRef features, AIBoolean* hasFill);
} AIATEPaintSuite;

#ifdef __cplusplus
}
#endif

#endif
