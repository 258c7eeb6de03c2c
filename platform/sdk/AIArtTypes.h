/* Art objects of a document as the suites pass them: the handle and the art types. Not a suite. */
#ifndef TYPECOVE_SDK_AIARTTYPES_H
#define TYPECOVE_SDK_AIARTTYPES_H

/* An art object: host-owned, never released, valid while its document is open (using the handle of a
   closed document's art is recorded). */
typedef struct _AIArt* AIArtHandle;

/* Host art types. */
#define kAITextFrameArt 15

#endif
