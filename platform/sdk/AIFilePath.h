/* Host file paths: caller-owned objects holding a path ("/" between components), used by the suites
   that take or fill a file's path. */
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
  /* #0 A new empty path, owned by the caller until Dispose. [main thread] */
  AIErr (*New)(AIFilePathRef* path);
  /* #1 Disposes of a path New made; NULL is ignored; a path disposed of already is recorded.
     [main thread] */
  AIErr (*Dispose)(AIFilePathRef path);
  /* #2 Sets the path from UTF-8 text; invalid UTF-8 fails and changes nothing. [main thread] */
  AIErr (*SetFromUTF8)(AIFilePathRef path, const char* text);
  void (*reserved3_8[6])(void);
  /* #9 Appends name as a last component of path, with a "/" between. [main thread] */
  AIErr (*AddComponent)(AIUnicodeStringRef name, AIFilePathRef path);
  void (*reserved10_16[7])(void);
  /* #17 The last component, extension included, into name; "" for "/". displayName must be false
     (else recorded and refused). [main thread] */
  AIErr (*GetFileName)(AIFilePathRef path, AIBoolean displayName, AIUnicodeStringRef name);
  /* #18 The last component without its last extension into name (".fonts" stays whole). [main thread] */
  AIErr (*GetFileNameNoExt)(AIFilePathRef path, AIUnicodeStringRef name);
  void (*reserved19)(void);
  /* #20 The whole path as text. displayName must be false (else recorded and refused). [main thread] */
  AIErr (*GetFullPath)(AIFilePathRef path, AIBoolean displayName, AIUnicodeStringRef text);
  void (*reserved21_22[2])(void);
  /* #23 The folder that holds path into parent; "" for a path without a "/". [main thread] */
  AIErr (*GetParent)(AIFilePathRef path, AIFilePathRef parent);
} AIFilePathSuite;

#ifdef __cplusplus
}
#endif

#endif
