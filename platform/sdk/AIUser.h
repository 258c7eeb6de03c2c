/* The host's own progress display, alerts and questions. */
#ifndef TYPECOVE_SDK_AIUSER_H
#define TYPECOVE_SDK_AIUSER_H

#include "AIUnicodeString.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kAIUserSuite "AI User Suite"
#define kAIUserSuiteVersion 21

typedef struct AIUserSuite {
  void (*reserved0)(void);
  /* #1 Advances the progress display to current of maximum; opens it when none is shown. [main thread] */
  AIErr (*UpdateProgress)(int32_t current, int32_t maximum);
  void (*reserved2)(void);
  /* #3 The progress display's text (a copy); opens it when none is shown. [main thread] */
  AIErr (*SetProgressText)(AIUnicodeStringRef text);
  /* #4 Closes the progress display; nothing when none is shown. [main thread] */
  AIErr (*CloseProgress)(void);
  void (*reserved5_40[36])(void);
  /* #41 A modal yes/no question; returns when it is answered, non-zero for yes, 0 for no or a NULL
     question. defaultYes and helpTopic are not used. [main thread] */
  AIBoolean (*YesNoAlert)(AIUnicodeStringRef question, AIBoolean defaultYes, const char* helpTopic);
  /* #42 A modal message; returns when it is dismissed. dontShowKey must be 0 (else recorded).
     [main thread] */
  AIErr (*MessageAlert)(AIUnicodeStringRef text, int32_t dontShowKey);
  void (*reserved43_45[3])(void);
  /* #46 A modal error alert; returns when it is dismissed. [main thread] */
  AIErr (*ErrorAlert)(AIUnicodeStringRef text);
} AIUserSuite;

#ifdef __cplusplus
}
#endif

#endif
