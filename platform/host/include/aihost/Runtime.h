// Facts about the running host and its computer that the plug-in asks for: version, registration,
// computer identifier, bitness, modifier keys, network settings, and the addresses handed to the
// browser. Set from the options, changeable by the driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace aihost {

class Host;
struct HostOptions;

class Runtime {
 public:
  Runtime(Host& host, const HostOptions& options);
  // The runtime, URL and system suites.
  void installSuites();

  int32_t majorVersion() const { return majorVersion_; }
  void setMajorVersion(int32_t major) { majorVersion_ = major; }
  const std::string& userName() const { return userName_; }
  void setUserName(const std::string& name) { userName_ = name; }
  const std::string& organization() const { return organization_; }
  void setOrganization(const std::string& organization) { organization_ = organization; }
  int32_t bitness() const { return bitness_; }

  // The host's data folder, and its folder of the user's ("<data>/aihost/User Folder/", made when first
  // asked for); host-owned texts for the system suite. userFolderPath: the same path, not made.
  const std::string& dataFolder() const { return dataFolder_; }
  const std::string& userFolder();
  std::string userFolderPath() const;

  // 36 characters, stable for this computer.
  const std::string& machineId() const { return machineId_; }
  void setMachineId(const std::string& id) { machineId_ = id; }
  // This computer's identifier for this host: derived from the systemd machine id (32 hex digits)
  // through a keyed hash, so the raw id never leaves the computer, and written 8-4-4-4-12. "" when
  // machineIdText holds no machine id.
  static std::string identifierFromMachineId(const std::string& machineIdText);

  // kTCModifier bits held now.
  int32_t modifiers() const { return modifiers_; }
  void setModifiers(int32_t bits) { modifiers_ = bits; }

  // A connect-to entry "HOST:PORT:CONNECT-HOST:CONNECT-PORT" or "", and an extra CA bundle file or "".
  void setNetworkSettings(const std::string& resolveEntry, const std::string& caFile);
  const std::string& resolveEntry() const { return resolveEntry_; }
  const std::string& caFile() const { return caFile_; }

  // The default browser: records the address and writes "browser: <url>" to the transcript.
  void openUrl(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

 private:
  Host& host_;
  std::string dataFolder_;
  std::string userFolder_;
  int32_t majorVersion_;
  std::string userName_;
  std::string organization_;
  int32_t bitness_;
  std::string machineId_;
  int32_t modifiers_ = 0;
  std::string resolveEntry_;
  std::string caFile_;
  std::vector<std::string> openedUrls_;
};

}  // namespace aihost
