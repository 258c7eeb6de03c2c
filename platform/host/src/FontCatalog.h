// The fonts installed on this computer, found with fontconfig in the system's font folders (never in a
// user's home), and looked up by the names that text runs use.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DocumentModel.h"

typedef struct _FcConfig FcConfig;

namespace aihost {

class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // The installed font whose full name is name, or else whose family and style, joined by a blank,
  // make name; a name that matches nothing gives a font without files (not installed). The same name
  // always gives the same record.
  std::shared_ptr<FontRecord> installed(const std::string& name);

 private:
  struct InstalledFace {
    std::vector<std::string> fullNames;
    std::vector<std::string> families;
    std::vector<std::string> styles;
    std::string file;
  };
  void loadFaces();

  bool loaded_ = false;
  std::vector<InstalledFace> faces_;
  std::map<std::string, std::shared_ptr<FontRecord>> byName_;
};

}  // namespace aihost
