/* Basic types of the host interface and the basic suite through which every other suite is reached. */
#ifndef TYPECOVE_SDK_SPBASIC_H
#define TYPECOVE_SDK_SPBASIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every suite function returns a 32-bit error code; 0 is success. */
typedef int32_t SPErr;
typedef int32_t AIErr;
typedef uint8_t AIBoolean;

#define kSPNoError 0
#define kSPSuiteNotFoundError ((SPErr)0x53214664)  /* 'S!Fd' */
#define kSPBadParameterError ((SPErr)0x5061723f)   /* 'Par?' */
#define kSPOutOfMemoryError ((SPErr)0x214d656d)    /* '!Mem' */
#define kAINoDocumentError ((AIErr)0x444f4321)     /* 'DOC!' */
#define kAIBadTypeError ((AIErr)0x54595021)        /* 'TYP!' */
#define kAINotFoundError ((AIErr)0x21464e44)       /* '!FND' */
#define kAIIOError ((AIErr)0x21494f21)             /* '!IO!' */

/* The host's handle on a loaded plug-in. */
typedef struct SPPlugin* SPPluginRef;

#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 4

typedef struct SPBasicSuite {
  /* Fills *suite with the host's function table for name/version; the table stays valid until the
     matching ReleaseSuite. Counted per acquiring plug-in. Main thread. Unknown or refused: an error
     and *suite set to NULL. */
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  /* Gives back one acquisition of name/version. */
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  /* Non-zero when both strings are equal (the host's string test). */
  AIBoolean (*IsEqual)(const char* a, const char* b);
} SPBasicSuite;

#ifdef __cplusplus
}
#endif

#endif
