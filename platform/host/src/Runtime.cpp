/*
 * Holds the host's runtime facts (version, user, organization, bitness, folders, machine
 * identifier and network settings) and serves them through the AI Runtime and AI URL suites. The
 * constructor fixes most values from HostOptions. The machine identifier comes from the options
 * or, when they give none, from the system machine id, which identifierFromMachineId turns into a
 * UUID-shaped string. URLs handed to the URL suite are only recorded and written to the
 * transcript.
 */
#include "aihost/Runtime.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AIRuntime.h"
#include "AIURL.h"
#include "SuiteCall.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"

namespace aihost {

namespace {

AIErr getAppMajorVersion(int32_t* major) {
  return onHost(kAIRuntimeSuite, [&](Host& host) -> AIErr {
    if (!major) return kSPBadParameterError;
    *major = host.runtime().majorVersion();
    return kSPNoError;
  });
}

AIErr getUserName(const char** name) {
  return onHost(kAIRuntimeSuite, [&](Host& host) -> AIErr {
    if (!name) return kSPBadParameterError;
    *name = host.runtime().userName().c_str();
    return kSPNoError;
  });
}

AIErr getUserOrganization(const char** organization) {
  return onHost(kAIRuntimeSuite, [&](Host& host) -> AIErr {
    if (!organization) return kSPBadParameterError;
    *organization = host.runtime().organization().c_str();
    return kSPNoError;
  });
}

AIErr openURL(const char* url, AIBoolean* opened) {
  return onHost(kAIURLSuite, [&](Host& host) -> AIErr {
    if (!url) return kSPBadParameterError;
    host.runtime().openUrl(url);
    // opened reports 1 for every accepted URL, because openUrl has no failure path.
    if (opened) *opened = 1;
    return kSPNoError;
  });
}

const AIRuntimeSuite kRuntimeSuite = {&getAppMajorVersion, &getUserName, &getUserOrganization};
const AIURLSuite kURLSuite = {&openURL};

// Application key of the keyed hash that turns the machine id into this host's computer identifier.
const unsigned char kIdentifierKey[16] = {0x5b, 0x1e, 0xa4, 0x07, 0xc2, 0x93, 0x4d, 0x6f,
                                          0x88, 0x31, 0xe0, 0x2a, 0x7d, 0xb9, 0x16, 0xf4};

// An unreadable file gives an empty line, which identifierFromMachineId rejects.
std::string readFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string computerIdentifier() {
  // The paths are tried in order, and the first one that yields a valid identifier wins.
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::string id = Runtime::identifierFromMachineId(readFirstLine(path));
    if (!id.empty()) return id;
  }
  // Without a machine id every run still sees the same identifier.
  return "00000000-0000-4000-8000-000000000000";
}

}  // namespace

// A non-empty machineId option replaces the computed identifier, and the system files are then not
// read.
Runtime::Runtime(Host& host, const HostOptions& options)
    : host_(host),
      dataFolder_(host.dataFolder()),
      majorVersion_(options.majorVersion),
      userName_(options.userName),
      organization_(options.organization),
      bitness_(options.bitness),
      machineId_(options.machineId.empty() ? computerIdentifier() : options.machineId) {}

void Runtime::installSuites() {
  host_.suites().add(kAIRuntimeSuite, kAIRuntimeSuiteVersion, &kRuntimeSuite);
  host_.suites().add(kAIURLSuite, kAIURLSuiteVersion, &kURLSuite);
}

std::string Runtime::userFolderPath() const { return dataFolder_ + "/aihost/User Folder/"; }

// The path is recomputed and the folder created on each call; a failure to create it is ignored
// and the path is still returned.
const std::string& Runtime::userFolder() {
  userFolder_ = userFolderPath();
  std::error_code ignored;
  std::filesystem::create_directories(userFolder_, ignored);
  return userFolder_;
}

// As systemd's application-specific machine ids: HMAC-SHA256 keyed with the machine id over a fixed
// application key, the first 16 bytes marked as a version-4 UUID.
std::string Runtime::identifierFromMachineId(const std::string& machineIdText) {
  std::string hex;
  for (char c : machineIdText)
    if (!std::isspace(static_cast<unsigned char>(c))) hex += c;
  if (hex.size() != 32) return "";
  unsigned char machineId[16];
  for (size_t i = 0; i < 16; ++i) {
    unsigned int byte = 0;
    // Both digits are checked first because %2x alone would also accept a leading sign or a single
    // digit.
    if (!std::isxdigit(static_cast<unsigned char>(hex[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[2 * i + 1])) ||
        std::sscanf(hex.c_str() + 2 * i, "%2x", &byte) != 1)
      return "";
    machineId[i] = static_cast<unsigned char>(byte);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  if (!HMAC(EVP_sha256(), machineId, sizeof machineId, kIdentifierKey, sizeof kIdentifierKey, digest,
            &digestLength) ||
      digestLength < 16)
    return "";
  // Sets the UUID version nibble to 4 and the variant bits to binary 10; for example, 0xd3 at byte
  // 6 becomes 0x43 and 0xff at byte 8 becomes 0xbf.
  digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x40);
  digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
  std::string id;
  char byteText[3];
  for (size_t i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    std::snprintf(byteText, sizeof byteText, "%02x", digest[i]);
    id += byteText;
  }
  return id;
}

// These strings are what the TC System suite's networkSettings hands out.
void Runtime::setNetworkSettings(const std::string& resolveEntry, const std::string& caFile) {
  resolveEntry_ = resolveEntry;
  caFile_ = caFile;
}

void Runtime::openUrl(const std::string& url) {
  openedUrls_.push_back(url);
  host_.transcript().add("browser: " + Transcript::oneLine(url));
}

}  // namespace aihost
