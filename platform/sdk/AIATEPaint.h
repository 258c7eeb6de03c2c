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
  /* Whether the features set a fill colour. */
  AIErr (*HasFillColor)(ATECharFeaturesRef features, AIBoolean* hasFill);
} AIATEPaintSuite;

#ifdef __cplusplus
}
#endif

#endif
