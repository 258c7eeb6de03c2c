// The function tables of the documents area's suites, served by Documents::installSuites.
#pragma once

#include "AIDictionary.h"
#include "AIDocument.h"
#include "AIDocumentList.h"
#include "AIFilePath.h"
#include "AIFont.h"
#include "AIMatchingArt.h"
#include "AITextFrame.h"
#include "AIUnicodeString.h"
#include "AIUser.h"
#include "ATEText.h"

namespace aihost {

// Documents::installSuites registers each of these twelve tables with the host's SuiteRegistry
// under its suite's name and version. documentSuiteTable and documentListSuiteTable return
// function-local statics.
const AIDocumentSuite* documentSuiteTable();
const AIDocumentListSuite* documentListSuiteTable();
const AIDictionarySuite* dictionarySuiteTable();
const AIArraySuite* arraySuiteTable();
const AIEntrySuite* entrySuiteTable();
const AIUnicodeStringSuite* unicodeStringSuiteTable();
const AIFilePathSuite* filePathSuiteTable();
const AIFontSuite* fontSuiteTable();
const AIUserSuite* userSuiteTable();
const AIMatchingArtSuite* matchingArtSuiteTable();
const AITextFrameSuite* textFrameSuiteTable();
const ATETextSuite* textSuiteTable();

}  // namespace aihost
