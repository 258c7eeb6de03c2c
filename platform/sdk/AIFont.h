/* Fonts known to the host and their files. */
#ifndef TYPECOVE_SDK_AIFONT_H
#define TYPECOVE_SDK_AIFONT_H

#include "AIFilePath.h"
#include "ATEText.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A font of the host: host-owned, never released, valid for the host's run. */
typedef struct _AIFontKey* AIFontKey;

/* The font's information record. Byte 32 holds notActivated. */
typedef struct AIFontInfo {
  int32_t technology; /* 0 TrueType, 1 OpenType CFF, 2 Type 1, -1 unknown */
  int32_t script;
  int32_t faceCount;
  int32_t weight;
  int32_t italic;
  int32_t width;
  int32_t fileCount;
  int32_t reserved;
  int32_t notActivated; /* non-zero: the font is not activated on this computer */
  int32_t reserved2[3];
} AIFontInfo;

#define kAIFontSuite "AI Font Suite"
#define kAIFontSuiteVersion 6

typedef struct AIFontSuite {
  void (*reserved0_12[13])(void);
  /* #13 The font's information record, filled whole (technology from its first file's extension).
     [main thread] */
  AIErr (*GetFontInfo)(AIFontKey font, AIFontInfo* info);
  void (*reserved14_26[13])(void);
  /* #27 The host's key of a text-engine font; the text-engine font stays the caller's to release.
     [main thread] */
  AIErr (*FontFromATEFont)(ATEFontRef ateFont, AIFontKey* font);
  void (*reserved28_52[25])(void);
  /* #53 Number of files of the font; kAINotFoundError (with *count set) for a font that is not
     activated. [main thread] */
  AIErr (*CountFontFiles)(AIFontKey font, int32_t* count);
  /* #54 The path of file index (0 to the count - 1) of the font into path; kAINotFoundError, path
     unchanged, for a file the host does not supply (a document's font file outside its folder).
     [main thread] */
  AIErr (*GetFontFilePath)(AIFontKey font, int32_t index, AIFilePathRef path);
  void (*reserved55_56[2])(void);
  /* #57 The font's display name into name. native must be 0 (else recorded and refused). [main thread] */
  AIErr (*GetFontDisplayName)(AIFontKey font, AIUnicodeStringRef name, AIBoolean native);
} AIFontSuite;

#ifdef __cplusplus
}
#endif

#endif
