/* Typed entries of dictionaries and arrays. Entry references are counted (see AIDictionary.h); the
   converters To... and AsUnicodeString take over the reference they are given, also when they fail. */
#ifndef TYPECOVE_SDK_AIENTRY_H
#define TYPECOVE_SDK_AIENTRY_H

#include "AIUnicodeString.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIEntry* AIEntryRef;

#define kAIEntrySuite "AI Entry Suite"
#define kAIEntrySuiteVersion 7

typedef struct AIEntrySuite {
  void (*reserved0)(void);
  /* #1 Gives back one reference to entry, e.g. one that Array Get handed out; returns the references
     left, 0 for a reference the host does not know (recorded). NULL is ignored. [main thread] */
  int32_t (*Release)(AIEntryRef entry);
  void (*reserved2)(void);
  /* #3 The value of a boolean entry; kAIBadTypeError for another type. Consumes entry. [main thread] */
  AIErr (*ToBoolean)(AIEntryRef entry, AIBoolean* value);
  /* #4 A new boolean entry with one reference, the caller's. [main thread] */
  AIEntryRef (*FromBoolean)(AIBoolean value);
  void (*reserved5_12[8])(void);
  /* #13 The text of an 8-bit string entry, host-owned until the next ToString call; kAIBadTypeError for
     another type. Consumes entry. [main thread] */
  AIErr (*ToString)(AIEntryRef entry, const char** value);
  /* #14 A new 8-bit string entry holding a copy of the NUL-terminated text; NULL for NULL.
     [main thread] */
  AIEntryRef (*FromString)(const char* value);
  void (*reserved15_19[5])(void);
  /* #20 Binary data: with data NULL, *size receives the size; else up to *size bytes are copied to data
     and *size receives the count copied. kAIBadTypeError for another type. Consumes entry.
     [main thread] */
  AIErr (*ToBinary)(AIEntryRef entry, void* data, int32_t* size);
  /* #21 A new binary entry holding a copy of size bytes (data may be NULL for 0); NULL for a negative
     size. [main thread] */
  AIEntryRef (*FromBinary)(const void* data, int32_t size);
  void (*reserved22_52[31])(void);
  /* #53 The text of a Unicode string entry into value (a string of the Unicode String suite);
     kAIBadTypeError for another type. Consumes entry. [main thread] */
  AIErr (*AsUnicodeString)(AIEntryRef entry, AIUnicodeStringRef value);
  /* #54 A new Unicode string entry holding a copy of value; NULL for a NULL or unknown value.
     [main thread] */
  AIEntryRef (*FromUnicodeString)(AIUnicodeStringRef value);
} AIEntrySuite;

#ifdef __cplusplus
}
#endif

#endif
