/* Document dictionaries: typed entries under keys. */
#ifndef TYPECOVE_SDK_AIDICTIONARY_H
#define TYPECOVE_SDK_AIDICTIONARY_H

#include "AIArray.h"
#include "AIDocument.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIDictKey* AIDictKey;

#define kAIDictionarySuite "AI Dictionary Suite"
#define kAIDictionarySuiteVersion 10

typedef struct AIDictionarySuite {
  void (*reserved0_2[3])(void);
  /* #3 Gives back one reference; returns the references left. NULL is ignored. */
  int32_t (*Release)(AIDictionaryRef dictionary);
  void (*reserved4_7[4])(void);
  /* #8 The key for a name; the same name always gives the same key. */
  AIDictKey (*Key)(const char* name);
  void (*reserved9)(void);
  /* #10 Non-zero when the dictionary holds key; 0 for a NULL dictionary. */
  AIBoolean (*IsKnown)(AIDictionaryRef dictionary, AIDictKey key);
  void (*reserved11_39[29])(void);
  /* #40 A new reference to the array stored under key (the stored array itself). */
  AIErr (*GetArrayEntry)(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef* array);
  /* #41 Stores array under key; the dictionary keeps its own reference, the caller keeps theirs. */
  AIErr (*SetArrayEntry)(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef array);
} AIDictionarySuite;

#ifdef __cplusplus
}
#endif

#endif
