/* Paint attributes of text-engine character features. */
#ifndef TYPECOVE_SDK_AIATEPAINT_H
#define TYPECOVE_SDK_AIATEPAINT_H

#include "ATEText.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIATEPaintSuite "AIATE Paint Suite"
#define kAIATEPaintSuiteVersion 3

typedef struct AIATEPaintSuite {
  /* Whether features set a fill colour; always 0 here, as the host's text carries no paint.
     [main thread] */
  AIErr (*HasFillColor)(ATECharFeaturesRef features, AIBoolean* hasFill);
} AIATEPaintSuite;

#ifdef __cplusplus
}
#endif

#endif
