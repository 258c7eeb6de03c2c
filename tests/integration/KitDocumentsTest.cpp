// The kit's documents and text classes and the sdk's C++ wrappers, over the simulated host's suites:
// what the archive code walks (text frames, runs, fonts) and how failures surface.
#include <gtest/gtest.h>

#include "AIUnicodeString.hpp"
#include "ATETypes.hpp"
#include "HostFixturePlugin.h"
#include "HostSuites.h"
#include "PluginState.h"
#include "aihost/Documents.h"
#include "aihost/Runtime.h"
#include "aihost/SuiteRegistry.h"
#include "hdicore/Illustrator.h"

namespace typecove_test {
namespace {

using hdi::core::Illustrator;

// A kit plug-in object talking to a fresh host, as between the plug-in's startup and shutdown.
class KitDocumentsTest : public ::testing::Test {
 protected:
  // Tests the kit's document, text and Unicode string wrappers against a simulated host. Each test
  // builds a fresh host, loads the fixture plug-in into it, gives the kit the host's basic suite
  // and creates the kit's plug-in object, and teardown undoes the last two in reverse. Documents
  // are filled through the host's Documents side and read back through Illustrator, and what the
  // kit reports is compared with what the host's suites report directly. The host's problem list
  // then shows whether the kit gave back every text reference it took.
  TempFolder home;
  TempFolder files;
  // Members are built in declaration order, so home exists before hostOptions reads it, and host
  // exists before documents takes a reference into it.
  aihost::Host host{hostOptions(home)};
  aihost::Documents& documents = host.documents();
  Illustrator& illustrator = *Illustrator::instance();
  HostFixturePlugin plugin;

  void SetUp() override {
    // The plug-in is loaded first because createPluginInstance takes host.pluginRef() from the
    // host it was loaded into.
    plugin.loadInto(host);
    hdi::core::internal::setBasicSuite(host.suites().basicSuite());
    hdi::core::internal::createPluginInstance(host.pluginRef());
  }
  void TearDown() override {
    // A test that deletes the plug-in object recreates it before it ends, so this call always has
    // an instance to delete.
    hdi::core::internal::deletePluginInstance();
    hdi::core::internal::setBasicSuite(nullptr);
  }

  const ATETextSuite* textSuite() {
    return hdi::core::internal::suite<ATETextSuite>(kATETextSuite, kATETextSuiteVersion);
  }
};

TEST_F(KitDocumentsTest, TextFramesRunsAndTheirFontsAsTheArchiveWalksThem) {
  EXPECT_EQ(illustrator.documentCount(), 0u);
  EXPECT_TRUE(illustrator.currentDocument()->artOfTypes(hdi::core::ArtTypeTextFrame).empty());
  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "Plain "}, {"DejaVu Sans Bold", "bold"}});
  documents.addTextFrame({{"DejaVu Sans", "Second frame"}});
  EXPECT_EQ(illustrator.documentCount(), 1u);
  // A type mask of 0 selects nothing, even with two text frames present.
  EXPECT_TRUE(illustrator.currentDocument()->artOfTypes(0).empty()) << "only the text-frame bit is known";

  const hdi::core::ArtVector art = illustrator.currentDocument()->artOfTypes(hdi::core::ArtTypeTextFrame);
  ASSERT_EQ(art.size(), 2u);
  std::vector<std::string> runTexts;
  std::vector<AIFontKey> inspectorKeys, engineKeys;
  const auto* fontSuite = hdi::core::internal::suite<AIFontSuite>(kAIFontSuite, kAIFontSuiteVersion);
  for (const auto& frame : art) {
    const std::unique_ptr<hdi::core::TextRange> range = frame->textRange();
    ASSERT_TRUE(range);
    for (const auto& run : range->runs()) {
      runTexts.push_back(run->contents());
      const auto fonts = run->charInspector().fonts();
      ASSERT_EQ(fonts.size(), 1u);
      inspectorKeys.push_back(fonts.front()->aiFontKey());
      bool assigned = false;
      // The second path reads the font straight from the text engine and turns it into a key with
      // FontFromATEFont; it must match the key from the char inspector.
      const ATE::IFont font = run->ateTextRange().GetUniqueCharFeatures().GetFont(&assigned);
      ASSERT_TRUE(assigned);
      AIFontKey key = nullptr;
      ASSERT_EQ(fontSuite->FontFromATEFont(font.GetRef(), &key), kSPNoError);
      engineKeys.push_back(key);
    }
  }
  EXPECT_EQ(runTexts, (std::vector<std::string>{"Plain ", "bold", "Second frame"}));
  EXPECT_EQ(inspectorKeys, engineKeys);
  // Runs 0 and 2 both use DejaVu Sans and run 1 uses the bold face, so keys 0 and 2 must match and
  // keys 0 and 1 must differ.
  EXPECT_NE(inspectorKeys[0], inspectorKeys[1]);
  EXPECT_EQ(inspectorKeys[0], inspectorKeys[2]) << "one font, one key";

  // A frame with two fonts has no font of its own.
  bool assigned = true;
  // The first frame has two runs in two fonts, so GetFont returns null and clears assigned, which
  // starts true so that the change can be seen.
  EXPECT_TRUE(art[0]->textRange()->ateTextRange().GetUniqueCharFeatures().GetFont(&assigned).IsNull());
  EXPECT_FALSE(assigned);
  EXPECT_EQ(art[0]->textRange()->charInspector().fonts().size(), 2u);

  documents.checkHeldReferences();
  // gtest evaluates the streamed message only on failure, so front() is called only when the list
  // is not empty.
  EXPECT_TRUE(host.problems().empty()) << "the kit gave every text reference back: " << host.problems().front();
}

TEST_F(KitDocumentsTest, DocumentFlagAndFolderReachTheHost) {
  illustrator.currentDocument()->setDocumentFlag(true);  // no document: nothing happens
  documents.newDocument();
  illustrator.currentDocument()->setDocumentFlag(true);
  EXPECT_TRUE(documents.modified());
  illustrator.currentDocument()->setDocumentFlag(false);
  EXPECT_FALSE(documents.modified());

  const std::string folder = illustrator.folderPath(hdi::core::UserWritableFolder);
  EXPECT_EQ(folder, host.runtime().userFolder());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(illustrator.folderPath(static_cast<hdi::core::FolderCode>(1)), "");
}

TEST_F(KitDocumentsTest, WithoutTheKitsPluginObjectDocumentMembersDoNothing) {
  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "x"}});
  ASSERT_TRUE(documents.modified());
  // With the plug-in object gone, queries return empty values and setters do nothing, so the flag
  // set at 416 leaves the host's modified state true.
  hdi::core::internal::deletePluginInstance();
  EXPECT_EQ(illustrator.documentCount(), 0u);
  EXPECT_TRUE(illustrator.currentDocument()->artOfTypes(hdi::core::ArtTypeTextFrame).empty());
  illustrator.currentDocument()->setDocumentFlag(false);
  EXPECT_TRUE(documents.modified());
  EXPECT_EQ(illustrator.folderPath(hdi::core::UserWritableFolder), "");
  EXPECT_FALSE(hdi::core::Art(nullptr).textRange());
  // Recreated so that TearDown has an instance to delete.
  hdi::core::internal::createPluginInstance(host.pluginRef());
}

TEST_F(KitDocumentsTest, FailedTextEngineCallsThrowAndEmptyObjectsDoNothing) {
  documents.newDocument();
  documents.addTextFrame({{"DejaVu Sans", "only run"}});
  const auto art = illustrator.currentDocument()->artOfTypes(hdi::core::ArtTypeTextFrame);
  const ATE::ITextRange range = art.at(0)->textRange()->ateTextRange();
  try {
    // Index 1 is past the only run. The engine's failure surfaces as an ATE::Exception that
    // carries kSPBadParameterError.
    range.GetRun(1);
    ADD_FAILURE() << "no exception";
  } catch (const ATE::Exception& error) {
    EXPECT_EQ(error.error(), kSPBadParameterError);
  }
  EXPECT_THROW(ATE::ITextRange().GetRunCount(), ATE::Exception);
  EXPECT_THROW(ATE::ICharFeatures().GetFont(nullptr), ATE::Exception);

  // Unlike the raw ATE calls above, the kit's wrapper around an empty range returns empty results
  // instead of throwing.
  const hdi::core::TextRange empty{ATE::ITextRange()};
  EXPECT_TRUE(empty.runs().empty());
  EXPECT_EQ(empty.contents(), "");
  EXPECT_TRUE(empty.charInspector().fonts().empty());
}

TEST_F(KitDocumentsTest, UnicodeStringsThrowTheHostsErrorOnFailure) {
  const AIUnicodeStringSuite* before = gUnicodeStringSuite;
  // The global suite pointer is saved in before and cleared, so constructing a string fails with
  // kSPSuiteNotFoundError; it is restored at 469.
  gUnicodeStringSuite = nullptr;
  try {
    ai::UnicodeString text("x");
    ADD_FAILURE() << "no exception";
  } catch (const ai::Error& error) {
    EXPECT_EQ(error.error(), kSPSuiteNotFoundError);
  }
  const void* table = nullptr;
  // Acquired directly from the host's registry and released at 470, so the problems check at the
  // end also covers this acquire and release pair.
  ASSERT_EQ(host.suites().acquire(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion, &table), kSPNoError);
  gUnicodeStringSuite = static_cast<const AIUnicodeStringSuite*>(table);
  {
    ai::UnicodeString list("Contains fonts:");
    const ai::UnicodeString name(std::string("\n\xC3\x89lan Sans"));
    list.append(name);
    EXPECT_EQ(list.as_UTF8(), "Contains fonts:\n\xC3\x89lan Sans");
    ai::UnicodeString copy(list);
    EXPECT_EQ(copy.compare(list), 0);
    copy = name;
    EXPECT_LT(copy.compare(list), 0);
    // A string that extends another one compares greater than it.
    EXPECT_GT(ai::UnicodeString("Arial Black").compare(ai::UnicodeString("Arial")), 0);
    EXPECT_TRUE(ai::UnicodeString().empty());
    EXPECT_FALSE(name.empty());
    // A lone lead byte is not valid UTF-8, so construction throws.
    EXPECT_THROW(ai::UnicodeString(std::string("\xC3")), ai::Error) << "not UTF-8";
  }
  gUnicodeStringSuite = before;
  host.suites().release(kAIUnicodeStringSuite, kAIUnicodeStringSuiteVersion);
  EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

}  // namespace
}  // namespace typecove_test
