// What the documents area keeps: the open documents, the references handed to the plug-in, the fonts,
// and the scratch values that the suites return as host-owned.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AIArtTypes.h"
#include "DocumentModel.h"
#include "FontCatalog.h"
#include "HostObjects.h"
#include "SuiteCall.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"

namespace aihost {

struct Documents::State {
  explicit State(Host& owner) : host(owner), objects(owner) {}

  Host& host;
  std::vector<std::shared_ptr<Document>> documents;
  int32_t current = -1;
  int32_t untitledCount = 0;
  HostObjects objects;
  FontCatalog fonts;
  std::vector<ProgressRecord> progress;
  bool progressOpen = false;
  // Dictionary keys: a key is the address of its name in keyNames, and stays valid for the host's life.
  std::set<std::string> keyNames;
  std::set<const void*> keys;
  // Host-owned results, valid until the next call that returns one.
  std::vector<AIArtHandle> matchingArt;
  std::string entryText;
  // The document fonts' files the Font suite passed over and told of, by font name and file: each once.
  std::set<std::pair<std::string, std::string>> passedOverFiles;

  Document* currentDocument() const { return current >= 0 ? documents[current].get() : nullptr; }
  // The current document, or DocumentError.
  Document& requireCurrent() const;
  // The font runs naming name get in document (may be null): its own fonts first, then the installed
  // ones.
  std::shared_ptr<FontRecord> fontFor(const Document* document, const std::string& name);
};

// Runs work(state) for a function of suiteName on the current host's documents; kSPBadParameterError
// when there is no host.
template <class Work>
AIErr onDocuments(const char* suiteName, Work work) {
  return onHost(suiteName, [&](Host& host) { return work(host.documents().state()); });
}

// The current host's documents for a function of suiteName that returns no error code; null without a
// host.
inline Documents::State* documentsFor(const char* suiteName) {
  Host* host = Host::forSuite(suiteName);
  return host ? &host->documents().state() : nullptr;
}

}  // namespace aihost
