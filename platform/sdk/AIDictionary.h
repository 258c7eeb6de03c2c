/* Document dictionaries: typed entries under keys. Dictionary, array and entry references are counted;
   each is given back before the message that got it returns (the host reports those still held). */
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
  /* #3 Gives back one reference; returns the references left, 0 for a reference the host does not know
     (recorded). NULL is ignored. [main thread] */
  int32_t (*Release)(AIDictionaryRef dictionary);
  void (*reserved4_7[4])(void);
  /* #8 The key for a name; the same name always gives the same key, valid for the host's run. NULL for
     a NULL name. [main thread] */
  AIDictKey (*Key)(const char* name);
  void (*reserved9)(void);
  /* #10 Non-zero when the dictionary holds key; 0 for a NULL dictionary, and for a dictionary or key the
     host does not know (recorded). [main thread] */
  AIBoolean (*IsKnown)(AIDictionaryRef dictionary, AIDictKey key);
  void (*reserved11_39[29])(void);
  /* #40 A new reference to the array stored under key (the stored array itself), the caller's to
     release; *array NULL and kAINotFoundError without the key, kAIBadTypeError for another type.
     [main thread] */
  AIErr (*GetArrayEntry)(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef* array);
  /* #41 Stores array itself under key, replacing what was there; the dictionary keeps its own reference,
     the caller keeps theirs. [main thread] */
  AIErr (*SetArrayEntry)(AIDictionaryRef dictionary, AIDictKey key, AIArrayRef array);
} AIDictionarySuite;

#ifdef __cplusplus
}
#endif

#endif
