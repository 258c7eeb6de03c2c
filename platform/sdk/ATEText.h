/* The text engine: ranges of text, their runs of uniform character attributes, and fonts. Every Ref
   handed out carries one reference, the caller's, given back with the matching Release before the
   message that got it returns (the host reports those still held). */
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

typedef struct ATETextSuite {
  /* Gives back a range reference; one given back already is recorded. [main thread] */
  AIErr (*ReleaseTextRange)(ATETextRangeRef range);
  /* The text as UTF-8, host-owned while the range lives. [main thread] */
  AIErr (*GetContents)(ATETextRangeRef range, const char** text);
  /* Number of runs: pieces of the range whose characters share their attributes, in order.
     [main thread] */
  AIErr (*CountRuns)(ATETextRangeRef range, int32_t* count);
  /* A new range over run index (0 to the count - 1). [main thread] */
  AIErr (*GetRun)(ATETextRangeRef range, int32_t index, ATETextRangeRef* run);
  /* The attributes every character of the range shares, as new features. [main thread] */
  AIErr (*GetCharFeatures)(ATETextRangeRef range, ATECharFeaturesRef* features);
  /* Gives back a features reference; one given back already is recorded. [main thread] */
  AIErr (*ReleaseCharFeatures)(ATECharFeaturesRef features);
  /* The font the features set, as a new font; *assigned 0 and *font NULL when they set none.
     [main thread] */
  AIErr (*GetFont)(ATECharFeaturesRef features, ATEFontRef* font, AIBoolean* assigned);
  /* Gives back a font reference; one given back already is recorded. [main thread] */
  AIErr (*ReleaseFont)(ATEFontRef font);
  /* Number of distinct fonts of the range's characters. [main thread] */
  AIErr (*CountCharFonts)(ATETextRangeRef range, int32_t* count);
  /* Distinct font index (0 to the count - 1), in text order, as a new font. [main thread] */
  AIErr (*GetCharFont)(ATETextRangeRef range, int32_t index, ATEFontRef* font);
} ATETextSuite;

#ifdef __cplusplus
}
#endif

#endif
