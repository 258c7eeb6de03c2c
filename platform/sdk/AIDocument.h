/* The current document: its file, its modified flag and its dictionary. */
#ifndef TYPECOVE_SDK_AIDOCUMENT_H
#define TYPECOVE_SDK_AIDOCUMENT_H

#include "AIFilePath.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIDictionary* AIDictionaryRef;

#define kAIDocumentSuite "AI Document Suite"
#define kAIDocumentSuiteVersion 21

typedef struct AIDocumentSuite {
  /* #0 The current document's file into file; an unsaved document gives its working name. */
  AIErr (*GetDocumentFileSpecification)(AIFilePathRef file);
  void (*reserved1_13[13])(void);
  /* #14 Marks the current document modified (true) or saved (false). */
  AIErr (*SetDocumentModified)(AIBoolean modified);
  void (*reserved15_28[14])(void);
  /* #29 A new reference to the current document's dictionary; NULL and kAINoDocumentError without one. */
  AIErr (*GetDictionary)(AIDictionaryRef* dictionary);
} AIDocumentSuite;

#ifdef __cplusplus
}
#endif

#endif
