/* The current document: its file, its modified flag and its dictionary. */
#ifndef TYPECOVE_SDK_AIDOCUMENT_H
#define TYPECOVE_SDK_AIDOCUMENT_H

#include "AIFilePath.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A document's dictionary: a counted reference (see AIDictionary.h). */
typedef struct _AIDictionary* AIDictionaryRef;

#define kAIDocumentSuite "AI Document Suite"
#define kAIDocumentSuiteVersion 21

typedef struct AIDocumentSuite {
  /* #0 The current document's file into file (a path of the File Path suite); an unsaved document gives
     its working name, e.g. "Untitled-1". kAINoDocumentError without a document. [main thread] */
  AIErr (*GetDocumentFileSpecification)(AIFilePathRef file);
  void (*reserved1_13[13])(void);
  /* #14 Marks the current document modified (non-zero) or saved (0); kAINoDocumentError without a
     document. [main thread] */
  AIErr (*SetDocumentModified)(AIBoolean modified);
  void (*reserved15_28[14])(void);
  /* #29 A new reference to the current document's dictionary (the document's own: changes to it are the
     document's), the caller's to release; NULL and kAINoDocumentError without a document. [main thread] */
  AIErr (*GetDictionary)(AIDictionaryRef* dictionary);
} AIDocumentSuite;

#ifdef __cplusplus
}
#endif

#endif
