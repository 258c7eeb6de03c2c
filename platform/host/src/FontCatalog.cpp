/*
 * Finds installed fonts by name and caches one FontRecord for each name asked for. The first
 * lookup of an unknown name loads, sorted by file path, every face fontconfig lists under the
 * fixed system folders. Each name then takes its best-ranked face. A name with no face still gets
 * a record, with no files and not activated.
 */
#include "FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>

namespace aihost {

namespace {

// Only the system's font folders and caches: the host must not read a user's own configuration.
const char kFontConfig[] =
    "<?xml version=\"1.0\"?><fontconfig>"
    "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir>"
    "</fontconfig>";

// Collects each value of object, reading indices 0, 1, and so on until fontconfig reports no
// match. The strings are copied because they belong to the pattern.
std::vector<std::string> patternStrings(FcPattern* pattern, const char* object) {
  std::vector<std::string> values;
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
    values.emplace_back(reinterpret_cast<const char*>(value));
  }
  return values;
}

}  // namespace

FontCatalog::FontCatalog() = default;
FontCatalog::~FontCatalog() = default;

void FontCatalog::loadFaces() {
  // Set first, so a failed load is not retried and faces_ stays empty.
  loaded_ = true;
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue) &&
      FcConfigBuildFonts(config)) {
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, nullptr);
    FcFontSet* fonts = FcFontList(config, all, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcPattern* font = fonts->fonts[i];
      std::vector<std::string> files = patternStrings(font, FC_FILE);
      // Only a face's first file is kept, and a face with none is skipped.
      if (files.empty()) continue;
      faces_.push_back(InstalledFace{patternStrings(font, FC_FULLNAME), patternStrings(font, FC_FAMILY),
                                     patternStrings(font, FC_STYLE), files.front()});
    }
    // Ties between faces are settled by file path, the same way on every run.
    std::sort(faces_.begin(), faces_.end(),
              [](const InstalledFace& a, const InstalledFace& b) { return a.file < b.file; });
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
  }
  FcConfigDestroy(config);
}

std::shared_ptr<FontRecord> FontCatalog::installed(const std::string& name) {
  auto known = byName_.find(name);
  if (known != byName_.end()) return known->second;
  if (!loaded_) loadFaces();

  // A full-name match beats a family-and-style one; within each, a face's first (primary) names beat
  // its alternatives.
  const InstalledFace* best = nullptr;
  // Full name n ranks n, and family f with style s ranks 1000+f+s, so a full-name match at an
  // index below 1000 wins. Equal ranks keep the earlier face, the one with the smaller path. For
  // example, family Sans with style Bold, both at index 0, matches "Sans Bold" at rank 1000.
  int bestRank = INT_MAX;
  for (const InstalledFace& face : faces_) {
    for (size_t n = 0; n < face.fullNames.size(); ++n) {
      const int rank = static_cast<int>(n);
      if (face.fullNames[n] == name && rank < bestRank) {
        best = &face;
        bestRank = rank;
      }
    }
    for (size_t f = 0; f < face.families.size(); ++f) {
      for (size_t s = 0; s < face.styles.size(); ++s) {
        const int rank = 1000 + static_cast<int>(f + s);
        if (face.families[f] + " " + face.styles[s] == name && rank < bestRank) {
          best = &face;
          bestRank = rank;
        }
      }
    }
  }

  auto font = std::make_shared<FontRecord>();
  font->name = name;
  font->displayName = name;
  if (best) {
    font->files.push_back(best->file);
    if (!best->fullNames.empty()) font->displayName = best->fullNames.front();
  }
  font->activated = best != nullptr;
  // Misses are cached as well, so asking for the same name again never rescans faces_.
  byName_[name] = font;
  return font;
}

}  // namespace aihost
