/* Art objects of a document as the suites pass them: the handle and the art types. Not a suite. */
#ifndef TYPECOVE_SDK_AIARTTYPES_H
#define TYPECOVE_SDK_AIARTTYPES_H

/* Host-owned; valid while its document is open. */
typedef struct _AIArt* AIArtHandle;

/* Host art types. */
#define kAITextFrameArt 15

#endif
