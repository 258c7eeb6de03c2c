/* Host arrays of entries. */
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
  /* #0 A new empty array with one reference, the caller's. */
  AIErr (*CreateArray)(AIArrayRef* array);
  void (*reserved1)(void);
  /* #2 Gives back one reference; returns the references left. NULL is ignored. */
  int32_t (*Release)(AIArrayRef array);
  void (*reserved3_4[2])(void);
  /* #5 Number of entries; 0 for NULL. */
  int32_t (*Size)(AIArrayRef array);
  /* #6 Removes the entry at index. */
  AIErr (*DeleteEntry)(AIArrayRef array, int32_t index);
  void (*reserved7_19[13])(void);
  /* #20 A new reference to the entry at index; NULL when out of range. */
  AIEntryRef (*Get)(AIArrayRef array, int32_t index);
  void (*reserved21_37[17])(void);
  /* #38 Appends entry after the last one, taking over the caller's reference (also on failure). */
  AIErr (*AppendEntry)(AIArrayRef array, AIEntryRef entry);
} AIArraySuite;

#ifdef __cplusplus
}
#endif

#endif
