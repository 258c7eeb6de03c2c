// The plug-in's life in the host: start, the version notice, what it adds and takes away, and the
// kit's entry routine around it (exceptions, early messages, the document notifier filter).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AIDocumentList.h"
#include "AIMenu.h"
#include "About.h"
#include "Globals.h"
#include "HostSuitePointers.h"
#include "Notices.h"
#include "Plugin.h"
#include "PluginHostTest.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "SPPlugins.h"
#include "TempFolder.h"
#include "TypecoveResources.h"
#include "aihost/Alerts.h"
#include "aihost/AppPreferences.h"
#include "aihost/Clock.h"
#include "aihost/Documents.h"
#include "aihost/Host.h"
#include "aihost/Menus.h"
#include "aihost/Notifiers.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Timers.h"
#include "hdicore/Illustrator.h"
#include "hdicore/Menus.h"
#include "hdicore/Notifiers.h"
#include "hdicore/Plugin.h"
#include "hdicore/PluginMain.h"

namespace {

using typecove_test::TempFolder;

// Together with kPrefSuffix this forms the app-preferences key for the launch-notice state.
// storedLaunchValue reads it back, and the launch cases write it before start.
const char kPrefPrefix[] = "NvTypecove-30";
const char kPrefSuffix[] = "launchedThisVersion";
// The menu texts the tests search for by exact text, so a change to the plug-in's item wording
// must also be made here.
const char kPanelItem[] = "Typecove";
const char kExtractItem[] = "Extract Typecove Archive...";
// The document dictionary key that the save handler writes. Its presence in the current document
// is the only sign the save test checks.
const char kRecordKey[] = "m31c_Typecove";
// These are the four notifier types the plug-in subscribes to. After a full start each type has
// one subscriber, so pluginSubscriptions gives 4.
const char* const kPluginNotifiers[] = {kAIBeforeSaveNotifier, kAIBeforeSaveAsNotifier, kAIDocumentChangedNotifier,
                                        kAIDocumentClosedNotifier};

// The expected version notice, compared whole against the alert text, with the running version
// spliced in. For example, versionNotice(29) names 29 where the built version 30 stays fixed.
std::string versionNotice(int running) {
  return "The Typecove plugin was built for Adobe Illustrator version 30; you are running version " +
         std::to_string(running) +
         ". You may remove it from the plugins folder if it fails to function properly. It is recommended that "
         "you download the correct version of this plugin at:\n" +
         std::string(tcove::product::kMakerSiteURL) + "/downloads/plugins.";
}

// A member-function target for callbacks the tests register through the kit.
struct Probe {
  // hit counts the calls that reach the target. fail throws, which lets the tests check that the
  // kit's entry routine keeps callback exceptions away from the host.
  int count = 0;
  void hit() { ++count; }
  void fail() { throw std::runtime_error("callback failed"); }
};

// count is mutable so that a const member function can count, which drives the callback's
// const-member slot.
struct ConstProbe {
  mutable int count = 0;
  void look() const { ++count; }
};

// The clone and the original both call the same Probe, so two executions give 2, and freeing the
// clone must leave the probe alive. A null target must not call the throwing action, and a null
// action must call nothing, so the count stays 2.
TEST(KitCallback, RunsOnItsTargetAndCopiesShareTheTarget) {
  Probe probe;
  const hdi::core::__Callback<Probe> callback(&probe, &Probe::hit);
  std::unique_ptr<hdi::core::Callback> copy(callback.clone());
  callback.execute();
  copy->execute();
  copy.reset();  // destroying a copy leaves the target alone
  EXPECT_EQ(probe.count, 2);

  ConstProbe constProbe;  // the second slot, used when the first is empty
  hdi::core::__Callback<ConstProbe>(&constProbe, &ConstProbe::look).execute();
  EXPECT_EQ(constProbe.count, 1);

  EXPECT_NO_THROW(hdi::core::__Callback<Probe>(nullptr, &Probe::fail).execute());
  hdi::core::__Callback<Probe>(&probe, hdi::core::__Callback<Probe>::Action(nullptr)).execute();
  EXPECT_EQ(probe.count, 2);
}

// These helpers read the host_ that makeHost sets up, so they are only valid after a makeHost call
// in the same test.
class Lifecycle : public typecove_test::PluginHostTest {
 protected:
  // Sums the host's subscribers over the four plug-in types. Any other subscriber to those types
  // would raise the sum too, so the 4 and 0 expectations assume the plug-in is the only one.
  int pluginSubscriptions() {
    int count = 0;
    for (const char* type : kPluginNotifiers) count += host_->notifiers().subscriberCount(type);
    return count;
  }

  // Returns whether the key exists. value is only meaningful when the result is true, which is why
  // the launch test compares it only then.
  bool storedLaunchValue(int32_t& value) { return host_->appPreferences().get(kPrefPrefix, kPrefSuffix, value); }
};

// A full start with the default version shows no notice, adds the panel item and a disabled
// extract item, one status timer and the four subscriptions. Quit must undo all of it and null
// every global.
TEST_F(Lifecycle, StartAddsMenusNotifiersAndTimerAndQuitTakesThemAway) {
  aihost::Host& host = makeHost();
  host.start();

  EXPECT_EQ(host.pluginName(), "Typecove Plugin");
  EXPECT_TRUE(host.alerts().shown().empty());
  EXPECT_TRUE(findItem(kToolPalettesMenuGroup, kPanelItem));
  // Runs the update handlers so that the extract item's enabled flag reflects the plug-in's state
  // rather than the value it was created with.
  host.menus().update();
  aihost::MenuItemView extract;
  ASSERT_TRUE(findItem(kTypeUtilitiesMenuGroup, kExtractItem, &extract));
  EXPECT_FALSE(extract.enabled);
  const auto timers = host.timers().list();
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].name, "typeCoveStatusCheckTimer");
  // 180 ticks is three seconds, at the 60 ticks a second implied by the timer-rounding test.
  EXPECT_EQ(timers[0].periodTicks, 180);
  for (const char* type : kPluginNotifiers) EXPECT_EQ(host.notifiers().subscriberCount(type), 1) << type;
  EXPECT_NE(gPlugin, nullptr);
  EXPECT_NE(gAbout, nullptr);
  EXPECT_NE(gPrefs, nullptr);
  EXPECT_TRUE(tcove::hostSuitesAvailable());

  // After quit, the kit singleton and the plug-in globals must be null, so a later start in the
  // same module cannot reach stale objects.
  host.quit();

  EXPECT_FALSE(anyItem(kPanelItem));
  EXPECT_FALSE(anyItem(kExtractItem));
  EXPECT_EQ(gPlugin, nullptr);
  EXPECT_EQ(gAbout, nullptr);
  EXPECT_EQ(gPrefs, nullptr);
  EXPECT_EQ(hdi::core::Plugin::instance(), nullptr);
}

// The host's own Plugins suite, watched: what the host showed when the plug-in renamed itself.
struct RenameWatch {
  // The host's own suite table, to which the watcher forwards. It is static because suite entries
  // are plain function pointers with no context argument.
  static const SPPluginsSuite* real;
  static std::vector<std::string> names;
  static bool menuItemExisted;
  static size_t timersThen;

  // Records what existed at the moment of the rename before forwarding it. menuItemExisted is
  // OR-ed so that any one call seeing the panel item keeps it true, and timersThen sums over every
  // call.
  static SPErr setName(SPPluginRef plugin, const char* name) {
    aihost::MenuItemView ignored;
    menuItemExisted = menuItemExisted || aihost::Host::current()->menus().findItem(kPanelItem, ignored);
    timersThen += aihost::Host::current()->timers().list().size();
    names.push_back(name);
    return real->SetPluginName(plugin, name);
  }
  static SPErr getName(SPPluginRef plugin, const char** name) { return real->GetPluginName(plugin, name); }
};
// These statics are set only by the rename test, so their starting values are its baseline.
const SPPluginsSuite* RenameWatch::real = nullptr;
std::vector<std::string> RenameWatch::names;
bool RenameWatch::menuItemExisted = false;
size_t RenameWatch::timersThen = 0;

// Swaps the host's Plugins suite for a watching table that forwards to the real one. The test then
// requires exactly one rename, made before any menu item or timer exists, and that the host holds
// the new name.
TEST_F(Lifecycle, HostKnowsThePluginsNameBeforeTheStartupCallback) {
  aihost::Host& host = makeHost();
  const void* table = nullptr;
  ASSERT_EQ(host.suites().acquire(kSPPluginsSuite, kSPPluginsSuiteVersion, &table), kSPNoError);
  host.suites().release(kSPPluginsSuite, kSPPluginsSuiteVersion);
  RenameWatch::real = static_cast<const SPPluginsSuite*>(table);
  // Aggregate initialisation follows SPPluginsSuite's member order, so setName must come first and
  // getName second.
  static const SPPluginsSuite watched = {&RenameWatch::setName, &RenameWatch::getName};
  host.suites().add(kSPPluginsSuite, kSPPluginsSuiteVersion, &watched);

  host.start();

  EXPECT_EQ(RenameWatch::names, std::vector<std::string>{"Typecove Plugin"});
  EXPECT_FALSE(RenameWatch::menuItemExisted);
  EXPECT_EQ(RenameWatch::timersThen, 0u);
  EXPECT_EQ(host.pluginName(), "Typecove Plugin");
}

// The first start on version 29 alerts once and stores 1. The second start reads that 1 and stays
// silent. The panel item exists both times, so the notice does not disable the plug-in.
TEST_F(Lifecycle, VersionNoticeIsShownOncePerTargetVersion) {
  makeHost(29).start();
  EXPECT_EQ(host_->alerts().texts(), std::vector<std::string>{versionNotice(29)});
  int32_t stored = 0;
  EXPECT_TRUE(storedLaunchValue(stored));
  EXPECT_EQ(stored, 1);
  EXPECT_TRUE(anyItem(kPanelItem));

  makeHost(29).start();
  EXPECT_TRUE(host_->alerts().shown().empty());
  EXPECT_TRUE(anyItem(kPanelItem));
}

// One launch: the running version, whether a launch value is stored before start and which one,
// and what must follow.
struct LaunchCase {
  int32_t running;
  bool hasStored;
  int32_t stored;
  bool noticeShown;
  bool enabled;
  bool storedAfter;
  int32_t valueAfter;
};

// Traced on version 29: nothing or 0 stored gives the notice and stores 1. Stored 1, 3 or -1 gives
// no notice and the value is kept. Stored 2 disables the plug-in, also on 31. On version 30,
// stored 2 stays enabled and nothing stored writes nothing.
const LaunchCase kLaunchCases[] = {
    {29, false, 0, true, true, true, 1},  {29, true, 0, true, true, true, 1},    {29, true, 1, false, true, true, 1},
    {29, true, 3, false, true, true, 3},  {29, true, -1, false, true, true, -1}, {29, true, 2, false, false, true, 2},
    {31, true, 2, false, false, true, 2}, {30, true, 2, false, true, true, 2},   {30, false, 0, false, true, false, 0},
};

// Each case gets its own home folder so that no stored value leaks into the next case. The globals
// are set first so that a disabled start can be seen resetting them.
TEST_F(Lifecycle, LaunchedPreferenceDecidesNoticeAndActivity) {
  for (const auto& c : kLaunchCases) {
    SCOPED_TRACE("running " + std::to_string(c.running) + ", stored " +
                 (c.hasStored ? std::to_string(c.stored) : std::string("nothing")));
    TempFolder caseHome;
    aihost::Host& host = makeHost(c.running, "", caseHome.path());
    // Written before start, so the plug-in reads it during startup as if an earlier launch had
    // stored it.
    if (c.hasStored) host.appPreferences().put(kPrefPrefix, kPrefSuffix, c.stored);
    gGlobals.automaticMode = gGlobals.requirePassword = gGlobals.freeMode = true;
    gGlobals.password = "left over";

    host.start();

    EXPECT_EQ(host.alerts().texts().size(), c.noticeShown ? 1u : 0u);
    int32_t value = 0;
    EXPECT_EQ(storedLaunchValue(value), c.storedAfter);
    if (c.storedAfter) {
      EXPECT_EQ(value, c.valueAfter);
    }
    EXPECT_EQ(gGlobals.enabled, c.enabled);
    EXPECT_EQ(anyItem(kPanelItem), c.enabled);
    EXPECT_EQ(host.timers().list().empty(), !c.enabled);
    // A disabled start registers none of the four notifiers, and an enabled one registers exactly
    // one of each.
    EXPECT_EQ(pluginSubscriptions(), c.enabled ? 4 : 0);
    EXPECT_EQ(gAbout != nullptr, c.enabled);
    EXPECT_EQ(gPrefs != nullptr, c.enabled);
    EXPECT_NE(gPlugin, nullptr);
    if (!c.enabled) {  // nothing loaded the preferences: the reset values stand
      EXPECT_FALSE(gGlobals.automaticMode || gGlobals.requirePassword || gGlobals.freeMode);
      EXPECT_EQ(gGlobals.password, "");
    }

    host.quit();
    EXPECT_EQ(gPlugin, nullptr);
    // Closes this case's host so that the next makeHost builds a fresh one on the next case's home
    // folder.
    closeHost();
  }
}

TEST_F(Lifecycle, ExemptComputerStoresTheNoticeAsShownWithoutShowingIt) {
  // With this identifier as makeHost's second argument, the start records the notice as shown
  // (value 1) without raising an alert.
  makeHost(29, "b83e0d47-2a6f-4c19-8e5d-17f4a9c3b2e6").start();
  EXPECT_TRUE(host_->alerts().shown().empty());
  int32_t stored = 0;
  EXPECT_TRUE(storedLaunchValue(stored));
  EXPECT_EQ(stored, 1);
}

// Before startupDone, postMessage only queues. After it, the message is alerted at once and the
// queue is left untouched, so "queued" stays at its back.
TEST_F(Lifecycle, NoticeAfterTheStartupPhaseIsAlertedAtOnce) {
  makeHost().start();
  nv::postMessage("queued");
  EXPECT_TRUE(host_->alerts().shown().empty());
  gGlobals.startupDone = true;
  nv::postMessage("at once");
  EXPECT_EQ(host_->alerts().texts(), std::vector<std::string>{"at once"});
  ASSERT_FALSE(gGlobals.queuedMessages.empty());
  EXPECT_EQ(gGlobals.queuedMessages.back(), "queued");
}

// A quit followed by a start of the same loaded module must reset startupDone and drop queued
// messages, then rebuild the menu item, timer and host suites.
TEST_F(Lifecycle, SecondStartOfTheSameModuleBeginsAfresh) {
  aihost::Host& host = makeHost();
  host.start();
  gGlobals.startupDone = true;
  gGlobals.queuedMessages.push_back("old");
  host.quit();

  host.start();
  EXPECT_FALSE(gGlobals.startupDone);
  EXPECT_EQ(std::count(gGlobals.queuedMessages.begin(), gGlobals.queuedMessages.end(), "old"), 0);
  EXPECT_TRUE(findItem(kToolPalettesMenuGroup, kPanelItem));
  EXPECT_EQ(host.timers().list().size(), 1u);
  EXPECT_TRUE(tcove::hostSuitesAvailable());
}

// A group that the host added for another plug-in reports createdHere false. A kit-made group
// reports true, gets an opener item in its parent naming it as subGroup, and runs its item's
// callback when chosen.
TEST_F(Lifecycle, KitMenuGroupsKnowWhetherThisPluginMadeThem) {
  aihost::Host& host = makeHost();
  host.start();
  std::string error;
  ASSERT_TRUE(host.menus().addForeignGroup(kAboutMenuGroup, "Shared Group", error)) << error;

  hdi::core::MenuGroup found;
  hdi::core::Illustrator* application = hdi::core::Illustrator::instance();
  // Scans the application's groups by index. Entries with no group are skipped, and the last
  // matching name wins.
  for (uint32_t index = 0; index < application->menuGroupCount(); ++index) {
    const hdi::core::MenuGroup group = application->menuGroupAt(index);
    if (!group.hasNoGroup() && group.name() == "Shared Group") found = group;
  }
  ASSERT_FALSE(found.isEmpty());
  EXPECT_FALSE(found.createdHere());

  hdi::core::MenuGroup made(hdi::core::AboutMenuGroup, "Own Group", 1);
  EXPECT_TRUE(made.createdHere());
  EXPECT_EQ(made.name(), "Own Group");
  Probe probe;
  hdi::core::MenuItem item(made, "Own Item", HDI_CORE_CALLBACK(Probe, &probe, hit));
  aihost::MenuItemView opener;
  ASSERT_TRUE(findItem(kAboutMenuGroup, "Own Group", &opener));
  EXPECT_EQ(opener.subGroup, "Own Group");
  EXPECT_TRUE(host.menus().choose("Own Item", error)) << error;
  EXPECT_EQ(probe.count, 1);

  // The item is removed before its group, and removing the plug-in's own group must leave the
  // foreign one in place.
  item.removeFromMenu();
  made.removeFromMenu();
  EXPECT_FALSE(anyItem("Own Group"));
  EXPECT_TRUE(anyItem("Shared Group"));
}

// A throwing menu callback and a throwing delayed call must both be absorbed. Advancing two
// seconds passes both one-second delays, so only the hit call counts, giving 1.
TEST_F(Lifecycle, ExceptionsFromCallbacksAreSwallowed) {
  aihost::Host& host = makeHost();
  host.start();
  Probe probe;
  hdi::core::MenuItem failing(hdi::core::TypeUtilitiesMenuGroup, "Fail", HDI_CORE_CALLBACK(Probe, &probe, fail));
  hdi::core::callAfterDelay(HDI_CORE_CALLBACK(Probe, &probe, fail), 1.0);
  hdi::core::callAfterDelay(HDI_CORE_CALLBACK(Probe, &probe, hit), 1.0);

  std::string error;
  EXPECT_TRUE(host.menus().choose("Fail", error)) << error;  // a non-zero result would be a host problem
  EXPECT_NO_THROW(host.clock().advance(2.0));
  EXPECT_EQ(probe.count, 1);
  // The plug-in goes on as before.
  EXPECT_TRUE(host.menus().choose(kPanelItem, error)) << error;
  failing.removeFromMenu();
}

// Menu, timer, notifier and shutdown messages that arrive before any startup return no error and
// create nothing. Even so, the entry routine already records the host's basic suite from them.
TEST_F(Lifecycle, MessagesBeforeTheFirstStartupDoNothing) {
  aihost::Host& host = makeHost();
  AIMenuMessage menu{};
  AITimerMessage timer{};
  AINotifierMessage started{};
  started.type = kAIApplicationStartedNotifier;
  SPInterfaceMessage shutdown{};
  EXPECT_EQ(host.send(kCallerAIMenu, kSelectorAIUpdateMenuItem, &menu.d), kSPNoError);
  EXPECT_EQ(host.send(kCallerAITimer, kSelectorAIGoTimer, &timer.d), kSPNoError);
  EXPECT_EQ(host.send(kCallerAINotify, kSelectorAINotify, &started.d), kSPNoError);
  // A shutdown before startup must not fail or leave anything behind for the later real start.
  EXPECT_EQ(host.send(kSPInterfaceCaller, kSPShutdownSelector, &shutdown.d), kSPNoError);
  EXPECT_EQ(hdi::core::Plugin::instance(), nullptr);
  EXPECT_EQ(gPlugin, nullptr);
  EXPECT_EQ(gBasicSuite, host.suites().basicSuite());

  host.start();
  EXPECT_TRUE(anyItem(kPanelItem));
}

// Access-caller messages and the reload and unload selectors return no error. Before start they
// create nothing, and after start they tear nothing down.
TEST_F(Lifecycle, AccessAndOtherInterfaceSelectorsDoNothing) {
  aihost::Host& host = makeHost();
  const std::pair<const char*, const char*> others[] = {{kSPAccessCaller, kSPStartupSelector},
                                                        {kSPAccessCaller, kSPShutdownSelector},
                                                        {kSPInterfaceCaller, kSPReloadSelector},
                                                        {kSPInterfaceCaller, kSPUnloadSelector}};
  auto sendOthers = [&] {
    for (const auto& other : others) {
      SPInterfaceMessage message{};
      EXPECT_EQ(host.send(other.first, other.second, &message.d), kSPNoError) << other.first << "/" << other.second;
    }
  };
  sendOthers();
  EXPECT_EQ(hdi::core::Plugin::instance(), nullptr);
  EXPECT_EQ(gPlugin, nullptr);

  host.start();
  sendOthers();
  EXPECT_NE(gPlugin, nullptr);
  EXPECT_NE(gPrefs, nullptr);
  EXPECT_TRUE(anyItem(kPanelItem));
  EXPECT_EQ(host.timers().list().size(), 1u);
  EXPECT_TRUE(tcove::hostSuitesAvailable());
}

// A null caller or selector is answered with no error before the message is looked at, so
// gBasicSuite keeps its earlier value instead of taking message.d.basic.
TEST(PluginMain, MissingCallerOrSelectorIsIgnored) {
  static const SPBasicSuite before = {};
  static const SPBasicSuite other = {};
  gBasicSuite = &before;
  SPInterfaceMessage message{};
  message.d.basic = &other;
  EXPECT_EQ(PluginMain(nullptr, kSPStartupSelector, &message), kSPNoError);
  EXPECT_EQ(PluginMain(kSPInterfaceCaller, nullptr, &message), kSPNoError);
  EXPECT_EQ(gBasicSuite, &before);
  EXPECT_EQ(hdi::core::Plugin::instance(), nullptr);
  // Cleared so that later tests do not start with this test's suite.
  gBasicSuite = nullptr;
}

// With only the startup message sent, the panel does not exist yet, so toggling it leaves the item
// unchecked. The test then quits by hand, notifier before selector, and checks the real toggle
// after a full start.
TEST_F(Lifecycle, PanelMenuItemTogglesThePanelOnceItIsBuilt) {
  aihost::Host& host = makeHost();
  std::string error;
  aihost::MenuItemView item;

  // Before the host reports its start the panel is an empty handle: it counts as hidden.
  SPInterfaceMessage startup{};
  host.send(kSPInterfaceCaller, kSPStartupSelector, &startup.d);
  ASSERT_NE(gPlugin, nullptr);
  gPlugin->onPanelMenu();
  gPlugin->updateMenus();
  ASSERT_TRUE(findItem(kToolPalettesMenuGroup, kPanelItem, &item));
  EXPECT_FALSE(item.checked);
  // The shutdown notifier comes before the shutdown selector here, as in a host quit of this kind.
  host.notifiers().notify(kAIApplicationShutdownNotifier);
  SPInterfaceMessage shutdown{};
  host.send(kSPInterfaceCaller, kSPShutdownSelector, &shutdown.d);

  host.start();
  for (int choice = 0; choice < 2; ++choice) {
    EXPECT_TRUE(host.menus().choose(kPanelItem, error)) << error;
    host.menus().update();
    ASSERT_TRUE(findItem(kToolPalettesMenuGroup, kPanelItem, &item));
    EXPECT_EQ(item.checked, choice == 0);  // shown by the first choice, hidden by the second
  }
}

// Neither save type writes the record while automatic mode is off, and Save a Copy As never does.
// In automatic mode each of Save and Save As writes it on its own fresh document, so an entry left
// by the other cannot count.
TEST_F(Lifecycle, OnlySaveAndSaveAsRebuildTheArchiveAndOnlyInAutomaticMode) {
  aihost::Host& host = makeHost();
  host.start();
  host.documents().newDocument();

  gGlobals.automaticMode = false;
  host.notifiers().notify(kAIBeforeSaveNotifier);
  host.notifiers().notify(kAIBeforeSaveAsNotifier);
  EXPECT_FALSE(host.documents().dictionaryEntry(kRecordKey));
  gGlobals.automaticMode = true;
  host.notifiers().notify(kAIBeforeSaveACopyAsNotifier);
  EXPECT_FALSE(host.documents().dictionaryEntry(kRecordKey));

  for (const char* save : {kAIBeforeSaveNotifier, kAIBeforeSaveAsNotifier}) {
    host.documents().newDocument();
    host.notifiers().notify(save);
    EXPECT_TRUE(host.documents().dictionaryEntry(kRecordKey)) << save;
  }
}

// Seconds are converted to ticks at 60 a second and rounded: 0.008 gives 0.48, which rounds to 0
// and is refused, and 0.0125 gives 0.75, which rounds to 1. Half a second then runs about 30
// ticks, so about 30 hits.
TEST_F(Lifecycle, KitTimersRunTheirOwnCopyEveryPeriodRoundedToTicks) {
  aihost::Host& host = makeHost();
  host.start();
  hdi::core::Dispatcher* dispatcher = hdi::core::Plugin::instance()->dispatcher();
  Probe probe;
  auto timer = [&](const char* name, double seconds) {
    return hdi::core::Timer(name, seconds, HDI_CORE_CALLBACK(Probe, &probe, hit));
  };
  // 0.48 ticks round to none: refused rather than run at every tick.
  EXPECT_FALSE(hdi::core::registerTimer(dispatcher, timer("tooShort", 0.008)));
  // 0.75 ticks: 1. The caller's timer is gone at once; the kit's copy runs on.
  EXPECT_TRUE(hdi::core::registerTimer(dispatcher, timer("everyTick", 0.0125)));
  const auto timers = host.timers().list();
  ASSERT_EQ(timers.size(), 2u);
  // The new timer is second in the list, after the plug-in's own status timer.
  EXPECT_EQ(timers[1].name, "everyTick");
  EXPECT_EQ(timers[1].periodTicks, 1);

  host.clock().advance(0.5);
  EXPECT_NEAR(probe.count, 30, 1);
  // A newly built timer with the same name and period unregisters the kit's copy, and after that
  // further time adds no hits.
  EXPECT_TRUE(hdi::core::unregisterTimer(dispatcher, timer("everyTick", 0.0125)));
  const int stopped = probe.count;
  host.clock().advance(0.5);
  EXPECT_EQ(probe.count, stopped);
}

// Every handler the host can reach: menus, the status timer and the document notifiers.
void exerciseHandlers(aihost::Host& host) {
  // Drives a menu update, the panel item, a document change, four seconds (past the three-second
  // status period) and a document close. Only the panel choice result is checked; the rest must
  // simply run.
  std::string error;
  host.menus().update();
  EXPECT_TRUE(host.menus().choose(kPanelItem, error)) << error;
  host.documents().newDocument();
  host.clock().advance(4.0);
  host.documents().closeDocument();
}

// With the dictionary suite refused, the start leaves its pointer null and reports the host suites
// unavailable, yet every handler must still run.
TEST_F(Lifecycle, HandlersLeaveARefusedSuiteAlone) {
  aihost::Host& host = makeHost();
  host.suites().refuse(kAIDictionarySuite);
  host.start();
  EXPECT_EQ(gDictionarySuite, nullptr);
  EXPECT_FALSE(tcove::hostSuitesAvailable());
  exerciseHandlers(host);
}

// The application shutdown notifier alone makes the plug-in release the dictionary suite before
// any shutdown selector arrives, and handlers reached afterwards must cope with that.
TEST_F(Lifecycle, HandlersAfterPreShutdownLeaveTheReleasedSuitesAlone) {
  aihost::Host& host = makeHost();
  host.start();
  host.notifiers().notify(kAIApplicationShutdownNotifier);
  EXPECT_EQ(host.suites().acquired(kAIDictionarySuite, kAIDictionarySuiteVersion), 0);
  EXPECT_FALSE(tcove::hostSuitesAvailable());
  exerciseHandlers(host);
}

// A document list the test controls: the current document is whatever the test says.
struct FakeDocumentList {
  // The only document the fake reports. count gives 1 or 0 from it, nth ignores its index, and
  // both lookups return an error when it is null.
  static AIDocumentHandle current;
  static AIErr count(int32_t* count) {
    *count = current ? 1 : 0;
    return kSPNoError;
  }
  static AIErr nth(int32_t, AIDocumentHandle* document) {
    *document = current;
    return current ? kSPNoError : kSPBadParameterError;
  }
  static AIErr currentDocument(AIDocumentHandle* document) {
    *document = current;
    return current ? kSPNoError : kAINoDocumentError;
  }
};
AIDocumentHandle FakeDocumentList::current = nullptr;

// Two distinct handle values that the fake hands out. The filter test only needs them to differ
// from each other and from null.
AIDocumentHandle documentA() { return reinterpret_cast<AIDocumentHandle>(0x1000); }
AIDocumentHandle documentB() { return reinterpret_cast<AIDocumentHandle>(0x2000); }

// One notification: which document is current when it is sent, its type, and whether the kit
// should pass it to the registered notifier.
struct FilterStep {
  AIDocumentHandle (*document)();  // null: no document open
  const char* type;
  bool passed;
};

// With no document open only a close passes. The first change for A passes and a repeat for A is
// held, saves with A open pass, and switching to B and back passes each time.
const FilterStep kFilterSteps[] = {
    {nullptr, kAIDocumentClosedNotifier, true},     {nullptr, kAIBeforeSaveNotifier, false},
    {nullptr, kAIBeforeSaveAsNotifier, false},      {nullptr, kAIDocumentChangedNotifier, false},
    {documentA, kAIDocumentChangedNotifier, true},  {documentA, kAIDocumentChangedNotifier, false},
    {documentA, kAIBeforeSaveNotifier, true},       {documentA, kAIBeforeSaveAsNotifier, true},
    {documentB, kAIDocumentChangedNotifier, true},  {documentA, kAIDocumentChangedNotifier, true},
    {documentA, kAIDocumentClosedNotifier, true},   {nullptr, kAIDocumentClosedNotifier, true},
    {documentA, kAIDocumentChangedNotifier, false},  // a close alone does not make the kit forget A
    {nullptr, kAIBeforeSaveNotifier, false},         // but a save with no document open does
    {documentA, kAIDocumentChangedNotifier, true},
};

// Each notifier type gets its own probe, keyed by the host's type string. Every step sets the
// current document, sends one notification, and expects that probe to rise by exactly 1 or 0.
TEST_F(Lifecycle, KitPassesDocumentNotificationsOnOnlyWhenTheyConcernADocument) {
  aihost::Host& host = makeHost();
  static const AIDocumentListSuite fake = {&FakeDocumentList::count, &FakeDocumentList::nth,
                                           &FakeDocumentList::currentDocument};
  // Installed before start so that the plug-in's kit acquires the fake in place of the host's
  // document list.
  host.suites().add(kAIDocumentListSuite, kAIDocumentListSuiteVersion, &fake);
  FakeDocumentList::current = nullptr;
  host.start();

  const std::pair<const char*, hdi::core::NotifierType> kinds[] = {
      {kAIBeforeSaveNotifier, hdi::core::BeforeSaveNotifierType},
      {kAIBeforeSaveAsNotifier, hdi::core::BeforeSaveAsNotifierType},
      {kAIDocumentChangedNotifier, hdi::core::DocumentChangedNotifierType},
      {kAIDocumentClosedNotifier, hdi::core::DocumentClosedNotifierType}};
  // A std::map keeps each Probe at a fixed address as entries are added, so the callbacks holding
  // &probes[...] stay valid.
  std::map<std::string, Probe> probes;
  for (const auto& kind : kinds) {
    ASSERT_TRUE(hdi::core::registerNotifier(
        hdi::core::Plugin::instance()->dispatcher(),
        hdi::core::Notifier(kind.second, HDI_CORE_CALLBACK(Probe, &probes[kind.first], hit))));
  }

  int step = 0;
  for (const auto& s : kFilterSteps) {
    SCOPED_TRACE("step " + std::to_string(step++) + ": " + s.type);
    FakeDocumentList::current = s.document ? s.document() : nullptr;
    const int before = probes[s.type].count;
    host.notifiers().notify(s.type);
    EXPECT_EQ(probes[s.type].count - before, s.passed ? 1 : 0);
  }
  // Reset so that the static handle does not carry into other tests.
  FakeDocumentList::current = nullptr;
}

}  // namespace
