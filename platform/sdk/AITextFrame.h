/* Text frames: the text-engine text of a frame. */
#ifndef TYPECOVE_SDK_AITEXTFRAME_H
#define TYPECOVE_SDK_AITEXTFRAME_H

#include "AIArtTypes.h"
#include "ATEText.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAITextFrameSuite "AI Text Frame Suite"
#define kAITextFrameSuiteVersion 4

typedef struct AITextFrameSuite {
  /* The whole text of frame (a kAITextFrameArt object) as a new range reference, the caller's to give
     back with the ATE Text suite's ReleaseTextRange. [main thread] */
  AIErr (*GetATETextRange)(AIArtHandle frame, ATETextRangeRef* range);
} AITextFrameSuite;

#ifdef __cplusplus
}
#endif

#endif
