/* The open documents. */
#ifndef TYPECOVE_SDK_AIDOCUMENTLIST_H
#define TYPECOVE_SDK_AIDOCUMENTLIST_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _AIDocument* AIDocumentHandle;

#define kAIDocumentListSuite "AI Document List Suite"
#define kAIDocumentListSuiteVersion 9

typedef struct AIDocumentListSuite {
  AIErr (*Count)(int32_t* count);
  AIErr (*GetNthDocument)(int32_t index, AIDocumentHandle* document);
  /* The current document; kAINoDocumentError and NULL when none is open. */
  AIErr (*GetCurrentDocument)(AIDocumentHandle* document);
} AIDocumentListSuite;

#ifdef __cplusplus
}
#endif

#endif
