/* Host arrays of entries. Array and entry references are counted (see AIDictionary.h). */
#ifndef TYPECOVE_SDK_AIARRAY_H
#define TYPECOVE_SDK_AIARRAY_H

#include "AIEntry.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIArray* AIArrayRef;

#define kAIArraySuite "AI Array Suite"
#define kAIArraySuiteVersion 6

typedef struct AIArraySuite {
  /* #0 A new empty array with one reference, the caller's. [main thread] */
  AIErr (*CreateArray)(AIArrayRef* array);
  void (*reserved1)(void);
  /* #2 Gives back one reference; returns the references left, 0 for a reference the host does not know
     (recorded). NULL is ignored. [main thread] */
  int32_t (*Release)(AIArrayRef array);
  void (*reserved3_4[2])(void);
  /* #5 Number of entries; 0 for NULL or an array the host does not know (recorded). [main thread] */
  int32_t (*Size)(AIArrayRef array);
  /* #6 Removes the entry at index (0 to the size - 1; kSPBadParameterError outside). [main thread] */
  AIErr (*DeleteEntry)(AIArrayRef array, int32_t index);
  void (*reserved7_19[13])(void);
  /* #20 A new reference to the entry at index (the stored entry itself), the caller's to release or to
     convert; NULL when out of range. [main thread] */
  AIEntryRef (*Get)(AIArrayRef array, int32_t index);
  void (*reserved21_37[17])(void);
  /* #38 Appends entry after the last one, taking over the caller's reference (also on failure).
     [main thread] */
  AIErr (*AppendEntry)(AIArrayRef array, AIEntryRef entry);
} AIArraySuite;

#ifdef __cplusplus
}
#endif

#endif
