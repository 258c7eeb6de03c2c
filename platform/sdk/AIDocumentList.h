/* The open documents and which one is current. */
#ifndef TYPECOVE_SDK_AIDOCUMENTLIST_H
#define TYPECOVE_SDK_AIDOCUMENTLIST_H

#include "SPBasic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An open document: host-owned, never released, the same for the document while it is open. */
typedef struct _AIDocument* AIDocumentHandle;

#define kAIDocumentListSuite "AI Document List Suite"
#define kAIDocumentListSuiteVersion 9

typedef struct AIDocumentListSuite {
  /* Number of open documents. [main thread] */
  AIErr (*Count)(int32_t* count);
  /* The document at index (0 to the count - 1), in the order they were opened or made;
     kSPBadParameterError and NULL outside. [main thread] */
  AIErr (*GetNthDocument)(int32_t index, AIDocumentHandle* document);
  /* The current document; kAINoDocumentError and NULL when none is open. [main thread] */
  AIErr (*GetCurrentDocument)(AIDocumentHandle* document);
} AIDocumentListSuite;

#ifdef __cplusplus
}
#endif

#endif
