/* Basic types of the host interface and the basic suite through which every other suite is reached.
   What every suite function does unless its comment says otherwise: it returns a 32-bit error code
   (0 = success); a NULL pointer argument, or a handle the host does not know or no longer knows, gives
   kSPBadParameterError and changes nothing; texts passed in are UTF-8 and copied. "Recorded": the host
   notes the misuse as a problem of the plug-in. The tag at the end of each comment says which thread
   may call the function. */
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

/* The host's handle on a loaded plug-in: the self of every message it receives. */
typedef struct SPPlugin* SPPluginRef;

#define kSPBasicSuite "SP Basic Suite"
#define kSPBasicSuiteVersion 4

typedef struct SPBasicSuite {
  /* Fills *suite with the host's function table for name/version, valid until the matching
     ReleaseSuite; every acquisition is counted and given back before shutdown ends (the host reports
     those still held). Unknown or refused: kSPSuiteNotFoundError and *suite NULL. [main thread] */
  SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
  /* Gives back one acquisition of name/version; kSPSuiteNotFoundError (recorded) when none is held.
     Calls through a table whose acquisitions are all given back are recorded too. [main thread] */
  SPErr (*ReleaseSuite)(const char* name, int32_t version);
  /* Non-zero when both strings are equal; 0 when either is NULL. [any thread] */
  AIBoolean (*IsEqual)(const char* a, const char* b);
} SPBasicSuite;

#ifdef __cplusplus
}
#endif

#endif
