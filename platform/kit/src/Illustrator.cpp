// The application's facts, preferences and menus; the document members live with the documents.
#include "hdicore/Illustrator.h"

#include "AIMenu.h"
#include "AIPreference.h"
#include "AIRuntime.h"
#include "AIURL.h"
#include "HostSuites.h"
#include "UrlScheme.h"

namespace hdi {
namespace core {

namespace {

// Each accessor here looks the suite up again on every call. Callers treat a null result, or a
// null function inside it, as the host not offering that service.
const AIRuntimeSuite* runtimeSuite() {
  return internal::pluginSuite<AIRuntimeSuite>(kAIRuntimeSuite, kAIRuntimeSuiteVersion);
}

const AIPreferenceSuite* preferenceSuite() {
  return internal::pluginSuite<AIPreferenceSuite>(kAIPreferenceSuite, kAIPreferenceSuiteVersion);
}

const AIMenuSuite* menuSuite() { return internal::pluginSuite<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion); }

const TCSystemSuite* systemSuite() {
  return internal::pluginSuite<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
}

// A host-owned text, or "" when the host has none.
std::string hostText(AIErr (*get)(const char**)) {
  const char* text = nullptr;
  // The result is "" in three cases: the getter is null, the call reports an error, or the host
  // hands back a null pointer. Otherwise the text is copied into the returned string.
  if (!get || get(&text) != kSPNoError || !text) return "";
  return text;
}

}  // namespace

// A function-local static, so there is one Illustrator for the process, built on first use.
Illustrator* Illustrator::instance() {
  static Illustrator application;
  return &application;
}

int32_t Illustrator::majorVersion() const {
  const AIRuntimeSuite* runtime = runtimeSuite();
  int32_t major = 0;
  // 0 stands for every failure (no suite, no function, failing call), so callers cannot tell a
  // failure from a host that reports 0.
  if (!runtime || !runtime->GetAppMajorVersion || runtime->GetAppMajorVersion(&major) != kSPNoError) return 0;
  return major;
}

int32_t Illustrator::bitness() const {
  const TCSystemSuite* system = systemSuite();
  int32_t bits = 0;
  // Same rule as majorVersion: 0 when the bitness cannot be had.
  if (!system || !system->Bitness || system->Bitness(&bits) != kSPNoError) return 0;
  return bits;
}

// value is written only on success. On failure it keeps what the caller put in, so a caller can
// preload a default.
bool Illustrator::getIntegerAppPref(const std::string& prefix, const std::string& suffix, int32_t& value) const {
  const AIPreferenceSuite* preferences = preferenceSuite();
  int32_t stored = 0;
  if (!preferences || !preferences->GetIntegerPreference ||
      preferences->GetIntegerPreference(prefix.c_str(), suffix.c_str(), &stored) != kSPNoError) {
    return false;
  }
  value = stored;
  return true;
}

// True only when the suite exists, offers the function and the call reports no error.
bool Illustrator::putIntegerAppPref(const std::string& prefix, const std::string& suffix, int32_t value) {
  const AIPreferenceSuite* preferences = preferenceSuite();
  return preferences && preferences->PutIntegerPreference &&
         preferences->PutIntegerPreference(prefix.c_str(), suffix.c_str(), value) == kSPNoError;
}

std::string Illustrator::machineIdentifier() const {
  const TCSystemSuite* system = systemSuite();
  return system ? hostText(system->MachineIdentifier) : "";
}

std::string Illustrator::userName() const {
  const AIRuntimeSuite* runtime = runtimeSuite();
  return runtime ? hostText(runtime->GetUserName) : "";
}

std::string Illustrator::userOrganization() const {
  const AIRuntimeSuite* runtime = runtimeSuite();
  return runtime ? hostText(runtime->GetUserOrganization) : "";
}

// Host modifier bits are mapped one by one to the kit's own flags, and host bits with no kit flag
// are dropped. For example, Shift and Control held give ShiftModifierKey | ControlModifierKey.
int32_t Illustrator::modifierKeys() const {
  const TCSystemSuite* system = systemSuite();
  int32_t held = 0;
  if (!system || !system->ModifierKeys || system->ModifierKeys(&held) != kSPNoError) return 0;
  int32_t keys = 0;
  if (held & kTCModifierShift) keys |= ShiftModifierKey;
  if (held & kTCModifierAlt) keys |= AltModifierKey;
  if (held & kTCModifierControl) keys |= ControlModifierKey;
  return keys;
}

bool Illustrator::openURL(const std::string& url) {
  // Another scheme ("ms-msdt:", "file:") would start whatever program the system has for it.
  if (!internal::hasScheme(url, "http://") && !internal::hasScheme(url, "https://")) return false;
  const auto* browser = internal::pluginSuite<AIURLSuite>(kAIURLSuite, kAIURLSuiteVersion);
  AIBoolean opened = 0;
  // True only when the call succeeds and the host also reports that the page was opened.
  return browser && browser->OpenURL && browser->OpenURL(url.c_str(), &opened) == kSPNoError && opened;
}

uint32_t Illustrator::menuGroupCount() const {
  const AIMenuSuite* menus = menuSuite();
  int32_t count = 0;
  // A negative count is taken as 0, so the cast to unsigned below cannot wrap.
  if (!menus || menus->CountMenuGroups(&count) != kSPNoError || count < 0) return 0;
  return static_cast<uint32_t>(count);
}

MenuGroup Illustrator::menuGroupAt(uint32_t index) const {
  const AIMenuSuite* menus = menuSuite();
  AIMenuGroup group = nullptr;
  // An index above INT32_MAX would turn negative in the cast, so it yields an empty MenuGroup
  // instead.
  if (!menus || index > INT32_MAX || menus->GetNthMenuGroup(static_cast<int32_t>(index), &group) != kSPNoError ||
      !group) {
    return MenuGroup();
  }
  AIMenuItemHandle item = nullptr;
  // When the group's item cannot be had, the group is still returned with a null item.
  if (menus->GetMenuGroupItem(group, &item) != kSPNoError) item = nullptr;
  return MenuGroup(item, group);
}

}  // namespace core
}  // namespace hdi
