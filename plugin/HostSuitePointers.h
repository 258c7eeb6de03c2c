// The host suites the archive code calls directly: acquired at startup, given back at pre-shutdown.
#pragma once

#include "AIATEPaint.h"
#include "AIArray.h"
#include "AIDictionary.h"
#include "AIDocument.h"
#include "AIEntry.h"
#include "AIFilePath.h"
#include "AIFont.h"
#include "AIMatchingArt.h"
#include "AIMdMemory.h"
#include "AIPreference.h"
#include "AITextFrame.h"
#include "AIUnicodeString.h"
#include "AIUser.h"

extern const AIDocumentSuite* gDocumentSuite;
extern const AIArraySuite* gArraySuite;
extern const AIDictionarySuite* gDictionarySuite;
extern const AIEntrySuite* gEntrySuite;
extern const AIMatchingArtSuite* gMatchingArtSuite;
extern const AITextFrameSuite* gTextFrameSuite;
extern const AIFontSuite* gFontSuite;
extern const AIFilePathSuite* gFilePathSuite;
extern const AIMdMemorySuite* gMdMemorySuite;
extern const AIATEPaintSuite* gATEPaintSuite;
extern const AIUnicodeStringSuite* gUnicodeStringSuite;
extern const AIUserSuite* gUserSuite;
extern const AIPreferenceSuite* gPreferenceSuite;

namespace tcove {

// Acquires the thirteen suites through gBasicSuite; a refused suite leaves its pointer null.
void acquireHostSuites();
// Gives back what acquireHostSuites obtained. The pointers keep their values but must not be used.
void releaseHostSuites();
// True between the two while the host granted every suite the archive code calls. Archive operations
// do nothing otherwise.
bool hostSuitesAvailable();

}  // namespace tcove
