// The host application as the kit presents it: versions, preferences, identity, menus and documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AIArtTypes.h"
#include "AIFont.h"
#include "ATETypes.hpp"
#include "hdicore/Menus.h"

namespace hdi {
namespace core {

// The kit's art-type bits.
enum ArtType { ArtTypeTextFrame = 0x80 };

// The kit's folder codes.
enum FolderCode { UserWritableFolder = 1060 };

enum ModifierKey { ShiftModifierKey = 1, AltModifierKey = 2, ControlModifierKey = 4 };

class Font {
 public:
  explicit Font(AIFontKey key);
  AIFontKey aiFontKey() const;

 private:
  AIFontKey key_;
};

class TextCharInspector {
 public:
  explicit TextCharInspector(const ATE::ITextRange& range);
  // The fonts of the range's characters, in text order, each once.
  std::vector<std::unique_ptr<Font>> fonts() const;

 private:
  ATE::ITextRange range_;
};

class TextRange {
 public:
  explicit TextRange(const ATE::ITextRange& range);
  std::string contents() const;
  // Runs of uniform character attributes, in order.
  std::vector<std::unique_ptr<TextRange>> runs() const;
  TextCharInspector charInspector() const;
  ATE::ITextRange ateTextRange() const;

 private:
  ATE::ITextRange range_;
};

class Art {
 public:
  explicit Art(AIArtHandle handle);
  AIArtHandle aiArtHandle() const;
  // The frame's whole text; null when the art is not a text frame.
  std::unique_ptr<TextRange> textRange() const;

 private:
  AIArtHandle handle_;
};

typedef std::vector<std::shared_ptr<Art>> ArtVector;

class CurrentDocument {
 public:
  // Every art object of the given kit type bits in the current document, by type alone.
  ArtVector artOfTypes(int32_t artTypes) const;
  // Hands the flag to the host's document (its modified state).
  void setDocumentFlag(bool flag);
};

class Illustrator {
 public:
  static Illustrator* instance();

  int32_t majorVersion() const;
  int32_t bitness() const;
  // True and value when the host holds an integer under prefix/suffix; value untouched otherwise.
  bool getIntegerAppPref(const std::string& prefix, const std::string& suffix, int32_t& value) const;
  bool putIntegerAppPref(const std::string& prefix, const std::string& suffix, int32_t value);
  std::string machineIdentifier() const;
  std::string userName() const;
  std::string userOrganization() const;
  // ModifierKey bits held now.
  int32_t modifierKeys() const;
  // Hands an http:// or https:// address (scheme in any case) to the default browser; any other address
  // is not handed over (false).
  bool openURL(const std::string& url);

  uint32_t menuGroupCount() const;
  MenuGroup menuGroupAt(uint32_t index) const;

  uint32_t documentCount() const;
  // Never null; its operations do nothing while no document is open.
  CurrentDocument* currentDocument();

  // A host folder by code, ending in the separator; "" when the host has none.
  std::string folderPath(FolderCode code) const;

 private:
  CurrentDocument currentDocument_;
};

}  // namespace core
}  // namespace hdi
