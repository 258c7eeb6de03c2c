/* Host file paths. */
#ifndef TYPECOVE_SDK_AIFILEPATH_H
#define TYPECOVE_SDK_AIFILEPATH_H

#include "AIUnicodeString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIFilePath* AIFilePathRef;

#define kAIFilePathSuite "AI File Path Suite"
#define kAIFilePathSuiteVersion 8

typedef struct AIFilePathSuite {
  /* #0 A new empty path, owned by the caller until Dispose. */
  AIErr (*New)(AIFilePathRef* path);
  /* #1 */
  AIErr (*Dispose)(AIFilePathRef path);
  /* #2 Sets the path from UTF-8 text. */
  AIErr (*SetFromUTF8)(AIFilePathRef path, const char* text);
  void (*reserved3_8[6])(void);
  /* #9 Appends name as a last component of path. */
  AIErr (*AddComponent)(AIUnicodeStringRef name, AIFilePathRef path);
  void (*reserved10_16[7])(void);
  /* #17 The last component, extension included. displayName must be false. */
  AIErr (*GetFileName)(AIFilePathRef path, AIBoolean displayName, AIUnicodeStringRef name);
  /* #18 The last component without its extension. */
  AIErr (*GetFileNameNoExt)(AIFilePathRef path, AIUnicodeStringRef name);
  void (*reserved19)(void);
  /* #20 The whole path as text. displayName must be false. */
  AIErr (*GetFullPath)(AIFilePathRef path, AIBoolean displayName, AIUnicodeStringRef text);
  void (*reserved21_22[2])(void);
  /* #23 The folder that holds path. */
  AIErr (*GetParent)(AIFilePathRef path, AIFilePathRef parent);
} AIFilePathSuite;

#ifdef __cplusplus
}
#endif

#endif
