// The plug-in's process-wide state: whether it is active in this run of the host, the notices queued
// during start-up, and the settings that the preferences, the panel and the archive share.
#pragma once

#include <string>
#include <vector>

class nvBaseGlobals {
 public:
  nvBaseGlobals() = default;
  nvBaseGlobals(const nvBaseGlobals&) = default;
  nvBaseGlobals& operator=(const nvBaseGlobals&) = default;
  virtual ~nvBaseGlobals();

  // Decides enabled for this run; when the host is not the version the plug-in is built for, warns
  // once per target version, or leaves the plug-in inactive when the host's preferences say so.
  void init(const std::string& name);

  bool enabled = false;
  std::vector<std::string> queuedMessages;
  bool startupDone = false;
};

class nvGlobals : public nvBaseGlobals {
 public:
  nvGlobals() = default;
  nvGlobals(const nvGlobals&) = default;
  nvGlobals& operator=(const nvGlobals&) = default;
  ~nvGlobals() override;

  bool automaticMode = false;
  bool requirePassword = false;
  bool freeMode = false;
  std::string password;
};

extern nvGlobals gGlobals;
