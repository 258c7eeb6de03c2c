/* The text engine: ranges of text, their runs of uniform character attributes, and fonts. */
#ifndef TYPECOVE_SDK_ATETEXT_H
#define TYPECOVE_SDK_ATETEXT_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _ATETextRange* ATETextRangeRef;
typedef struct _ATECharFeatures* ATECharFeaturesRef;
typedef struct _ATEFont* ATEFontRef;

#define kATETextSuite "ATE Text Suite"
#define kATETextSuiteVersion 1

/* Every Ref handed out carries one reference, the caller's, given back with the matching Release. */
typedef struct ATETextSuite {
  AIErr (*ReleaseTextRange)(ATETextRangeRef range);
  /* The text as UTF-8, host-owned while the range lives. */
  AIErr (*GetContents)(ATETextRangeRef range, const char** text);
  /* Runs of uniform character attributes, in order. */
  AIErr (*CountRuns)(ATETextRangeRef range, int32_t* count);
  AIErr (*GetRun)(ATETextRangeRef range, int32_t index, ATETextRangeRef* run);
  /* The attributes every character of the range shares. */
  AIErr (*GetCharFeatures)(ATETextRangeRef range, ATECharFeaturesRef* features);
  AIErr (*ReleaseCharFeatures)(ATECharFeaturesRef features);
  /* The font of the features; *assigned is 0 when they do not set one. */
  AIErr (*GetFont)(ATECharFeaturesRef features, ATEFontRef* font, AIBoolean* assigned);
  AIErr (*ReleaseFont)(ATEFontRef font);
  /* The distinct fonts of the range's characters, in text order. */
  AIErr (*CountCharFonts)(ATETextRangeRef range, int32_t* count);
  AIErr (*GetCharFont)(ATETextRangeRef range, int32_t index, ATEFontRef* font);
} ATETextSuite;

#ifdef __cplusplus
}
#endif

#endif
