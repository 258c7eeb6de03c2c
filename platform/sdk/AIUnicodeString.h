/* Host Unicode strings: caller-owned objects holding text, used by the suites that take or fill text. */
#ifndef TYPECOVE_SDK_AIUNICODESTRING_H
#define TYPECOVE_SDK_AIUNICODESTRING_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIUnicodeString* AIUnicodeStringRef;

#define kAIUTF8Encoding 0
#define kAIPlatformEncoding 1 /* the platform's 8-bit text: UTF-8 here */

#define kAIUnicodeStringSuite "AI Unicode String Suite"
#define kAIUnicodeStringSuiteVersion 10

typedef struct AIUnicodeStringSuite {
  /* #0 A new empty string, owned by the caller until Dispose. [main thread] */
  AIErr (*New)(AIUnicodeStringRef* string);
  /* #1 Disposes of a string New made; NULL is ignored; a string disposed of already is recorded.
     [main thread] */
  AIErr (*Dispose)(AIUnicodeStringRef string);
  /* #2 Replaces the contents with bytes in encoding (kAIUTF8Encoding or kAIPlatformEncoding); length -1
     means NUL-terminated, bytes may be NULL for length 0. Invalid UTF-8 fails and changes nothing.
     [main thread] */
  AIErr (*SetFromBytes)(AIUnicodeStringRef string, const char* bytes, int32_t length, int32_t encoding);
  /* #3 dest becomes a copy of src. [main thread] */
  AIErr (*Copy)(AIUnicodeStringRef dest, AIUnicodeStringRef src);
  /* #4 Appends src to dest; src may be dest. [main thread] */
  AIErr (*Append)(AIUnicodeStringRef dest, AIUnicodeStringRef src);
  /* #5 Three-way comparison by code points: negative, 0 or positive in *result. [main thread] */
  AIErr (*Compare)(AIUnicodeStringRef a, AIUnicodeStringRef b, int32_t* result);
  /* #6 The text as UTF-8, *length bytes followed by a NUL; host-owned until the string changes or is
     disposed of. [main thread] */
  AIErr (*GetUTF8)(AIUnicodeStringRef string, const char** bytes, int32_t* length);
  /* #7 Number of code points. [main thread] */
  AIErr (*Length)(AIUnicodeStringRef string, int32_t* length);
} AIUnicodeStringSuite;

#ifdef __cplusplus
}
#endif

#endif
