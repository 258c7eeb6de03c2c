// The host as a plug-in sees it: the message sequence, the basic suite, menus, notifiers, timers and
// delays, driven with a small in-process fixture plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "AIMenu.h"
#include "AINotifier.h"
#include "AITimer.h"
#include "AIURL.h"
#include "HostFixturePlugin.h"
#include "SPPlugins.h"
#include "TCSystem.h"
#include "aihost/Clock.h"
#include "aihost/Menus.h"
#include "aihost/Notifiers.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Timers.h"

namespace typecove_test {
namespace {

using Calls = std::vector<std::string>;

// Drives the host through HostFixturePlugin, an in-process plug-in that logs one entry in calls
// for each message it gets and also passes each message to onMessage when that is set. These
// constants build the expected "caller/selector" entries. startWith installs work for the startup
// message only, loads the plug-in and starts the host. Together the tests cover message order,
// counting of suite acquisitions, misuse that the host records as problems, menus, notifiers,
// timers and delays driven by the host clock, and renaming. Most tests release every suite before
// quit, because an acquisition still held at shutdown is itself recorded as a problem.
const std::string kStartup = kSPInterfaceCaller "/" kSPStartupSelector;
const std::string kShutdown = kSPInterfaceCaller "/" kSPShutdownSelector;
// Notification entries carry the notifier type after this ": " prefix, as in kNotify +
// kAIApplicationStartedNotifier.
const std::string kNotify = kCallerAINotify "/" kSelectorAINotify ": ";
const std::string kMenuGo = kCallerAIMenu "/" kSelectorAIGoMenuItem;
const std::string kMenuUpdate = kCallerAIMenu "/" kSelectorAIUpdateMenuItem;
const std::string kTimerGo = kCallerAITimer "/" kSelectorAIGoTimer;

class HostMessagesTest : public ::testing::Test {
 protected:
  TempFolder home;
  aihost::Host host{hostOptions(home)};
  HostFixturePlugin plugin;

  // Runs work inside the plug-in's startup message.
  void startWith(std::function<void(SPMessageData*)> work) {
    // Only the startup call runs work. Other messages sent during start, such as notifications,
    // are logged in calls but run nothing.
    plugin.onMessage = [work](const std::string& call, SPMessageData* message) {
      if (call == kStartup) work(message);
    };
    // The plug-in must be loaded before start. start sends the startup message, and work runs
    // inside that call before start returns.
    plugin.loadInto(host);
    host.start();
    // The handler is cleared so later messages do not run work again and tests can install their
    // own.
    plugin.onMessage = nullptr;
  }

  std::vector<std::string> problems() const { return host.problems(); }
};

TEST_F(HostMessagesTest, StartAndQuitSendTheLifecycleInOrder) {
  // Its address is handed to the host as the plug-in's globals and is compared on every later
  // message.
  static int globals = 0;
  startWith([this](SPMessageData* message) {
    EXPECT_EQ(message->SPCheck, kSPValidMessageCheck);
    EXPECT_EQ(message->self, host.pluginRef());
    EXPECT_EQ(message->globals, nullptr);
    message->globals = &globals;
    auto* notifiers = plugin.acquire<AINotifierSuite>(kAINotifierSuite, kAINotifierSuiteVersion);
    AINotifierHandle started = nullptr, shutdown = nullptr;
    // These two subscriptions are why the started and shutdown notifications appear between the
    // startup and shutdown entries checked below.
    notifiers->AddNotifier(message->self, "started", kAIApplicationStartedNotifier, &started);
    notifiers->AddNotifier(message->self, "shutdown", kAIApplicationShutdownNotifier, &shutdown);
  });
  EXPECT_TRUE(host.started());
  plugin.onMessage = [this](const std::string& call, SPMessageData* message) {
    EXPECT_EQ(message->globals, &globals) << "the host keeps the plug-in's globals between messages";
    EXPECT_EQ(message->basic, host.suites().basicSuite());
    // The suite is released during the shutdown message, so quit records no "still acquired"
    // problem.
    if (call == kShutdown) plugin.release(kAINotifierSuite, kAINotifierSuiteVersion);
  };
  host.quit();

  EXPECT_EQ(plugin.calls, (Calls{kStartup, kNotify + kAIApplicationStartedNotifier,
                                 kNotify + kAIApplicationShutdownNotifier, kShutdown}));
  EXPECT_FALSE(host.started());
  EXPECT_TRUE(problems().empty());
}

TEST_F(HostMessagesTest, SuitesStillHeldAfterShutdownAreRecorded) {
  startWith([this](SPMessageData*) { plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion); });
  host.quit();
  // The problem names the suite, its version and how many acquisitions were left.
  EXPECT_EQ(problems(), Calls{"suite \"AI Menu Suite\" version 12 still acquired after shutdown (1 time(s))"});
  EXPECT_FALSE(host.suites().isAcquired(kAIMenuSuite)) << "forgotten with the instance";
}

TEST_F(HostMessagesTest, ApplicationNotifiersReachOnlySubscribers) {
  // Nothing subscribes, so neither application notifier is delivered and only the two lifecycle
  // messages reach the plug-in.
  startWith([](SPMessageData*) {});
  host.quit();
  EXPECT_EQ(plugin.calls, (Calls{kStartup, kShutdown}));
  EXPECT_TRUE(problems().empty());
}

TEST_F(HostMessagesTest, NotificationsGoToEachLiveSubscriptionOfTheirType) {
  const AINotifierSuite* notifiers = nullptr;
  AINotifierHandle changed = nullptr, closed = nullptr;
  startWith([&](SPMessageData* message) {
    notifiers = plugin.acquire<AINotifierSuite>(kAINotifierSuite, kAINotifierSuiteVersion);
    notifiers->AddNotifier(message->self, "changed", kAIDocumentChangedNotifier, &changed);
    notifiers->AddNotifier(message->self, "closed", kAIDocumentClosedNotifier, &closed);
  });
  // The startup entry is cleared so calls holds only the notifications that follow.
  plugin.calls.clear();

  host.notifiers().notify(kAIDocumentChangedNotifier);
  EXPECT_EQ(plugin.calls, Calls{kNotify + kAIDocumentChangedNotifier});
  // lastNotifier tells which subscription a delivery was for.
  EXPECT_EQ(plugin.lastNotifier, changed);

  EXPECT_EQ(notifiers->RemoveNotifier(changed), kSPNoError);
  host.notifiers().notify(kAIDocumentChangedNotifier);
  // kAIBeforeSaveNotifier never had a subscriber, so nothing is delivered for it.
  host.notifiers().notify(kAIBeforeSaveNotifier);
  // The one entry is the delivery from before the removal.
  EXPECT_EQ(plugin.calls.size(), 1u) << "no subscription is left for either";

  host.notifiers().notify(kAIDocumentClosedNotifier);
  EXPECT_EQ(plugin.lastNotifier, closed);

  // Removing an ended subscription again returns an error and records a problem that names the
  // subscription and its type.
  EXPECT_EQ(notifiers->RemoveNotifier(changed), kSPBadParameterError);
  EXPECT_EQ(problems(), Calls{"AI Notifier Suite: RemoveNotifier on the ended subscription \"changed\" to \"" +
                              std::string(kAIDocumentChangedNotifier) + "\""});
  plugin.release(kAINotifierSuite, kAINotifierSuiteVersion);
  host.quit();
}

TEST_F(HostMessagesTest, BasicSuiteCountsAcquisitionsAndRefusesWhatTheDriverWithholds) {
  // Refusing is set before start, so the first acquisition attempt inside startup already fails.
  host.suites().refuse(kAIURLSuite);
  startWith([&](SPMessageData* message) {
    // suite is seeded with a non-null value, its own address, so the next check shows that a
    // failed acquire writes nullptr.
    const void* suite = &suite;
    EXPECT_EQ(message->basic->AcquireSuite(kAIURLSuite, kAIURLSuiteVersion, &suite), kSPSuiteNotFoundError);
    EXPECT_EQ(suite, nullptr);
    EXPECT_EQ(message->basic->AcquireSuite("AI Nonexistent Suite", 1, &suite), kSPSuiteNotFoundError);
    EXPECT_EQ(message->basic->AcquireSuite(kAIMenuSuite, kAIMenuSuiteVersion - 1, &suite), kSPSuiteNotFoundError)
        << "a version the host does not serve";
    EXPECT_NE(plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion), nullptr);
    EXPECT_NE(plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion), nullptr);
  });
  // Each successful acquire adds one to the count and each release takes one off. isAcquired turns
  // false only when the count reaches 0.
  EXPECT_EQ(host.suites().acquired(kAIMenuSuite, kAIMenuSuiteVersion), 2);
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  EXPECT_EQ(host.suites().acquired(kAIMenuSuite, kAIMenuSuiteVersion), 1);
  EXPECT_TRUE(host.suites().isAcquired(kAIMenuSuite));
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  EXPECT_FALSE(host.suites().isAcquired(kAIMenuSuite));
  EXPECT_TRUE(problems().empty());

  // Releasing a suite the plug-in no longer holds records a problem.
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  EXPECT_EQ(problems(), Calls{"ReleaseSuite of \"AI Menu Suite\" version 12 that the plug-in does not hold"});
  host.quit();
}

// The fault a plug-in makes when it keeps using a suite after releasing it at pre-shutdown.
TEST_F(HostMessagesTest, CallingAReleasedSuiteIsRecorded) {
  const AIMenuSuite* menus = nullptr;
  startWith([&](SPMessageData*) {
    menus = plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
    plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  });
  int32_t count = 0;
  // Calling a released suite still returns no error, but the call is recorded as a problem.
  EXPECT_EQ(menus->CountMenuGroups(&count), kSPNoError) << "the table itself stays callable";
  EXPECT_EQ(problems(), Calls{"AI Menu Suite called while the plug-in holds no acquisition of it"});
  host.quit();
}

// Whether a suite is held is asked on every call and kept between calls: a release in between is seen at
// the next call.
TEST_F(HostMessagesTest, ACallAfterTheLastReleaseIsRecordedThoughCallsBeforeItWereNot) {
  const AIMenuSuite* menus = nullptr;
  startWith([&](SPMessageData*) {
    menus = plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
    // With a second acquisition the count is 2, so one release still leaves the suite held.
    plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
  });
  int32_t count = 0;
  EXPECT_EQ(menus->CountMenuGroups(&count), kSPNoError);
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  EXPECT_EQ(menus->CountMenuGroups(&count), kSPNoError);
  EXPECT_TRUE(problems().empty()) << "still held once";
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  // The return value is not checked here; only the recorded problem matters.
  menus->CountMenuGroups(&count);
  EXPECT_EQ(problems(), Calls{"AI Menu Suite called while the plug-in holds no acquisition of it"});
  host.quit();
}

// When menus is non-null, the test still holds one Menu Suite acquisition, and TearDown releases
// it.
class HostMenusTest : public HostMessagesTest {
 protected:
  const AIMenuSuite* menus = nullptr;
  AIMenuItemHandle first = nullptr, second = nullptr;

  // The plug-in adds "First" and "Second" to "Tool Palettes" at startup.
  void startWithTwoItems() {
    startWith([this](SPMessageData* message) {
      menus = plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
      AIMenuGroup palettes = nullptr;
      ASSERT_EQ(menus->GetBuiltinMenuGroup(kToolPalettesMenuGroup, &palettes), kSPNoError);
      ASSERT_EQ(menus->AddMenuItem(message->self, "first", palettes, "First", &first), kSPNoError);
      ASSERT_EQ(menus->AddMenuItem(message->self, "second", palettes, "Second", &second), kSPNoError);
    });
    // The startup entry is cleared so calls holds only menu messages.
    plugin.calls.clear();
  }

  // The release comes before quit so shutdown records no "still acquired" problem. quit is called
  // only if the host is still started.
  void TearDown() override {
    if (menus) plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
    if (host.started()) host.quit();
  }
};

TEST_F(HostMenusTest, ChoosingAnItemSendsGoForThatItem) {
  startWithTwoItems();
  std::string error;
  ASSERT_TRUE(host.menus().choose("Second", error)) << error;
  // Choosing sends exactly one go message, and lastMenuItem identifies the chosen item.
  EXPECT_EQ(plugin.calls, Calls{kMenuGo});
  EXPECT_EQ(plugin.lastMenuItem, second);

  // An update sends one message for the menus as a whole rather than for a single item.
  host.menus().update();
  EXPECT_EQ(plugin.calls, (Calls{kMenuGo, kMenuUpdate}));
  EXPECT_EQ(plugin.lastMenuItem, nullptr) << "an update is for every item";
}

TEST_F(HostMenusTest, ItemsThatCannotBeChosen) {
  startWithTwoItems();
  menus->EnableItem(first, false);
  std::string foreignError;
  // This adds an item "About Others" to the About group that opens a sub-menu, so choosing it must
  // fail.
  ASSERT_TRUE(host.menus().addForeignGroup(kAboutMenuGroup, "About Others", foreignError));
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"First", "menu item \"First\" is disabled"},
      {"Third", "no menu item \"Third\""},
      {"About Others", "menu item \"About Others\" opens a sub-menu"},
  };
  for (const auto& item : cases) {
    std::string error;
    EXPECT_FALSE(host.menus().choose(item.text, error));
    EXPECT_EQ(error, item.error);
  }
  // None of the refused choices reached the plug-in.
  EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(HostMenusTest, ItemStateShowsInTheMenus) {
  startWithTwoItems();
  menus->CheckItem(first, true);
  menus->EnableItem(second, false);
  menus->SetItemText(second, "Second...");
  // Each variable starts at the opposite of the expected value, so the checks show that the
  // getters wrote to it.
  AIBoolean checked = 0, enabled = 1;
  menus->IsItemChecked(first, &checked);
  menus->IsItemEnabled(second, &enabled);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(enabled);

  // describe prints a group header line followed by its items indented by two spaces. A checked
  // item shows "[x]", a disabled item shows "(disabled)", and each item shows its current text.
  const auto lines = host.menus().describe();
  auto palettes = std::find(lines.begin(), lines.end(), "group \"Tool Palettes\"");
  // This makes sure two lines follow the header before they are read by index.
  ASSERT_LT(palettes + 2, lines.end());
  EXPECT_EQ(palettes[1], "  item \"First\" [x]");
  EXPECT_EQ(palettes[2], "  item \"Second...\" (disabled)");
}

// The kit looks for a group by name among all groups, built-in first, then in the order made.
TEST_F(HostMenusTest, GroupsAreListedInIndexOrder) {
  std::string error;
  // The foreign group is added before start, and an unknown built-in group name is refused with an
  // error.
  ASSERT_TRUE(host.menus().addForeignGroup(kAboutMenuGroup, "About Norvale Plugins", error)) << error;
  EXPECT_FALSE(host.menus().addForeignGroup("No Such Group", "x", error));
  EXPECT_EQ(error, "no built-in menu group \"No Such Group\"");

  AIMenuGroup own = nullptr;
  startWith([&](SPMessageData* message) {
    menus = plugin.acquire<AIMenuSuite>(kAIMenuSuite, kAIMenuSuiteVersion);
    AIMenuGroup prefs = nullptr;
    AIMenuItemHandle opener = nullptr;
    menus->GetBuiltinMenuGroup(kPreferencesMenuGroup, &prefs);
    menus->AddMenuItem(message->self, "maker", prefs, "Norvale Preferences", &opener);
    // This makes a new group that is opened by the "Norvale Preferences" item.
    ASSERT_EQ(menus->AddMenuGroupAsSubMenu("Norvale Preferences", 0, opener, &own), kSPNoError);
  });

  int32_t count = 0;
  menus->CountMenuGroups(&count);
  std::vector<std::string> names;
  // Each group's name is read from the text of its opener item. A group without an opener keeps
  // the initial "".
  for (int32_t index = 0; index < count; ++index) {
    AIMenuGroup group = nullptr;
    AIMenuItemHandle opener = nullptr;
    const char* text = "";
    menus->GetNthMenuGroup(index, &group);
    menus->GetMenuGroupItem(group, &opener);
    if (opener) menus->GetItemText(opener, &text);
    names.push_back(text);
  }
  // At least the four kit built-ins plus the two groups made here.
  ASSERT_GE(names.size(), 6u);
  // The foreign group was made before the plug-in's group, so after the built-ins they come in the
  // order they were made, and the plug-in's group is last.
  EXPECT_EQ(names[names.size() - 2], "About Norvale Plugins");
  EXPECT_EQ(names.back(), "Norvale Preferences");
  AIMenuGroup last = nullptr;
  menus->GetNthMenuGroup(count - 1, &last);
  EXPECT_EQ(last, own);

  std::vector<std::string> builtins;
  for (const auto& group : host.menus().groups())
    if (group.builtin) builtins.push_back(group.name);
  const std::vector<std::string> kit = {kAboutMenuGroup, kPreferencesMenuGroup, kTypeUtilitiesMenuGroup,
                                        kToolPalettesMenuGroup};
  for (const auto& name : kit) EXPECT_NE(std::find(builtins.begin(), builtins.end(), name), builtins.end());
  // The host has more built-in groups than the four listed for the kit.
  EXPECT_GT(builtins.size(), kit.size());
  EXPECT_TRUE(problems().empty());
}

TEST_F(HostMenusTest, RemovingAGroupRemovesItsOpenerAndItsItems) {
  startWithTwoItems();
  AIMenuGroup sub = nullptr;
  AIMenuItemHandle inner = nullptr;
  // "First" opens Sub. Removing Sub below also removes "First" and the item inside Sub, but leaves
  // "Second".
  ASSERT_EQ(menus->AddMenuGroupAsSubMenu("Sub", 0, first, &sub), kSPNoError);
  ASSERT_EQ(menus->AddMenuItem(plugin.self, "inner", sub, "Inner", &inner), kSPNoError);
  aihost::MenuItemView view;
  ASSERT_TRUE(host.menus().findItem("Inner", view));

  EXPECT_EQ(menus->RemoveMenuGroup(sub), kSPNoError);
  EXPECT_FALSE(host.menus().findItem("First", view));
  EXPECT_FALSE(host.menus().findItem("Inner", view));
  EXPECT_TRUE(host.menus().findItem("Second", view));
  EXPECT_TRUE(problems().empty());

  AIMenuGroup about = nullptr;
  menus->GetBuiltinMenuGroup(kAboutMenuGroup, &about);
  // A built-in group cannot be removed; the attempt returns an error and records a problem.
  EXPECT_EQ(menus->RemoveMenuGroup(about), kSPBadParameterError);
  EXPECT_EQ(problems(), Calls{"AI Menu Suite: RemoveMenuGroup of the built-in group \"About\""});
}

// A plug-in that keeps a handle after removing its item gets errors and a recorded problem, not a crash.
TEST_F(HostMenusTest, HandlesUsedAfterRemovalAreProblemsNotCrashes) {
  startWithTwoItems();
  AIMenuGroup sub = nullptr;
  // Sub is opened by "Second", so removing "Second" ends Sub too, and adding an item to Sub later
  // fails as a removed group.
  menus->AddMenuGroupAsSubMenu("Sub", 0, second, &sub);
  ASSERT_EQ(menus->RemoveMenuItem(second), kSPNoError);

  const char* text = nullptr;
  AIMenuItemHandle item = nullptr;
  EXPECT_EQ(menus->SetItemText(second, "again"), kSPBadParameterError);
  EXPECT_EQ(menus->GetItemText(second, &text), kSPBadParameterError);
  EXPECT_EQ(menus->RemoveMenuItem(second), kSPBadParameterError);
  EXPECT_EQ(menus->AddMenuItem(plugin.self, "late", sub, "Late", &item), kSPBadParameterError);
  // A pointer the host never handed out is reported as an unknown item, which is a different
  // problem from a removed one.
  EXPECT_EQ(menus->CheckItem(reinterpret_cast<AIMenuItemHandle>(&text), true), kSPBadParameterError);
  // Problems are recorded in the order the calls were made.
  EXPECT_EQ(problems(), (Calls{"AI Menu Suite: SetItemText on the removed menu item \"Second\"",
                               "AI Menu Suite: GetItemText on the removed menu item \"Second\"",
                               "AI Menu Suite: RemoveMenuItem on the removed menu item \"Second\"",
                               "AI Menu Suite: AddMenuItem on the removed menu group \"Sub\"",
                               "AI Menu Suite: CheckItem on an unknown menu item"}));
}

// An item left behind by an instance that has quit is not sent to the next instance.
TEST_F(HostMenusTest, ARestartIsANewInstance) {
  startWithTwoItems();
  const SPPluginRef firstInstance = host.pluginRef();
  plugin.release(kAIMenuSuite, kAIMenuSuiteVersion);
  // Cleared so that TearDown does not release the suite a second time.
  menus = nullptr;
  host.quit();
  ASSERT_TRUE(host.loaded()) << "an entry linked into the process stays loaded";
  host.start();
  // The new start gives the plug-in a new reference.
  EXPECT_NE(plugin.self, firstInstance);
  plugin.calls.clear();

  std::string error;
  // The first instance's item is still in the menus, but choosing it is refused and nothing is
  // sent.
  EXPECT_FALSE(host.menus().choose("First", error));
  EXPECT_EQ(error, "the plug-in that made menu item \"First\" is not running");
  EXPECT_TRUE(plugin.calls.empty());
}

TEST_F(HostMessagesTest, TimersFireEveryPeriodOfHostTime) {
  const AITimerSuite* timers = nullptr;
  const TCSystemSuite* system = nullptr;
  AITimerHandle status = nullptr;
  startWith([&](SPMessageData* message) {
    timers = plugin.acquire<AITimerSuite>(kAITimerSuite, kAITimerSuiteVersion);
    system = plugin.acquire<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion);
    // A period of 180 ticks fires every 3 seconds of host time: advancing 2.9 fires nothing, and
    // the next 6.1 brings the total to 9.0 and fires at 3, 6 and 9.
    ASSERT_EQ(timers->AddTimer(message->self, "statusCheck", 180, &status), kSPNoError);
  });
  std::vector<double> firedAt;
  plugin.onMessage = [&](const std::string& call, SPMessageData*) {
    double now = 0;
    system->CurrentTime(&now);
    // The time is read inside each timer message, so the three distinct values show that one
    // advance moves the clock to each due time before firing.
    if (call == kTimerGo) firedAt.push_back(now - 1700000000);
  };
  EXPECT_EQ(host.timers().describe(), Calls{"timer \"statusCheck\" every 180 ticks"});

  host.clock().advance(2.9);
  EXPECT_TRUE(firedAt.empty());
  host.clock().advance(6.1);
  EXPECT_EQ(firedAt, (std::vector<double>{3, 6, 9}));
  EXPECT_EQ(plugin.lastTimer, status);

  // After removal, 9 more seconds fire nothing, and the timer list is empty.
  timers->RemoveTimer(status);
  host.clock().advance(9);
  EXPECT_EQ(firedAt.size(), 3u);
  EXPECT_TRUE(host.timers().list().empty());

  AITimerHandle never = nullptr;
  // A period of 0 is refused and recorded as a problem.
  EXPECT_EQ(timers->AddTimer(plugin.self, "never", 0, &never), kSPBadParameterError);
  EXPECT_EQ(problems(), Calls{"AI Timer Suite: AddTimer \"never\" with a period of 0 ticks"});
  plugin.release(kAITimerSuite, kAITimerSuiteVersion);
  plugin.release(kTCSystemSuite, kTCSystemSuiteVersion);
  host.quit();
}

TEST_F(HostMessagesTest, TimersStopWithTheInstance) {
  startWith([&](SPMessageData* message) {
    auto* timers = plugin.acquire<AITimerSuite>(kAITimerSuite, kAITimerSuiteVersion);
    AITimerHandle timer = nullptr;
    timers->AddTimer(message->self, "left running", 60, &timer);
    // The suite is released but the timer is left running, so only the end of the instance can
    // stop it.
    plugin.release(kAITimerSuite, kAITimerSuiteVersion);
  });
  host.quit();
  plugin.calls.clear();
  // With a 60-tick period, 10 seconds would fire several times if the timer had outlived the
  // instance.
  host.clock().advance(10);
  EXPECT_TRUE(plugin.calls.empty());
  EXPECT_TRUE(host.timers().list().empty());
}

// Filled in by the callback: one "ran" entry per call, plus the id of the thread it ran on.
struct Delayed {
  std::vector<std::string> ran;
  std::thread::id thread;
};

TEST_F(HostMessagesTest, DelaysAndPostedTasksRunOnTheMainThread) {
  const TCSystemSuite* system = nullptr;
  Delayed delayed;
  startWith([&](SPMessageData*) { system = plugin.acquire<TCSystemSuite>(kTCSystemSuite, kTCSystemSuiteVersion); });
  auto remember = [](void* data) {
    auto* record = static_cast<Delayed*>(data);
    record->ran.push_back("ran");
    record->thread = std::this_thread::get_id();
  };
  // The callback runs once the clock has advanced a total of 30: not yet at 29, but at 30.
  ASSERT_EQ(system->CallAfterDelay(30, remember, &delayed), kSPNoError);
  host.clock().advance(29);
  EXPECT_TRUE(delayed.ran.empty());
  host.clock().advance(1);
  EXPECT_EQ(delayed.ran.size(), 1u);

  // Posting from a worker thread queues the callback. join makes sure the post is done before the
  // count is checked.
  std::thread worker([&] { EXPECT_EQ(system->PostToMainThread(remember, &delayed), kSPNoError); });
  worker.join();
  EXPECT_EQ(delayed.ran.size(), 1u);
  // runPending runs the posted callback on the calling thread, which is the test's main thread.
  host.clock().runPending();
  EXPECT_EQ(delayed.ran.size(), 2u);
  EXPECT_EQ(delayed.thread, std::this_thread::get_id());

  // CallAfterDelay from a thread other than the main thread is refused and recorded as a problem.
  std::thread offMain([&] { EXPECT_EQ(system->CallAfterDelay(1, remember, &delayed), kSPBadParameterError); });
  offMain.join();
  EXPECT_EQ(problems(), Calls{"TC System Suite: CallAfterDelay off the main thread"});
  plugin.release(kTCSystemSuite, kTCSystemSuiteVersion);
  host.quit();
}

TEST_F(HostMessagesTest, ThePluginCanRenameItself) {
  const SPPluginsSuite* plugins = nullptr;
  const char* name = nullptr;
  startWith([&](SPMessageData* message) {
    plugins = plugin.acquire<SPPluginsSuite>(kSPPluginsSuite, kSPPluginsSuiteVersion);
    plugins->GetPluginName(message->self, &name);
    EXPECT_STREQ(name, "Host Fixture") << "the property list's name until it renames itself";
    plugins->SetPluginName(message->self, "Fixture Plugin");
  });
  // The new name shows both through the host and through GetPluginName after startup.
  EXPECT_EQ(host.pluginName(), "Fixture Plugin");
  plugins->GetPluginName(plugin.self, &name);
  EXPECT_STREQ(name, "Fixture Plugin");
  // Only the plug-in's own reference may be renamed; a null reference is refused and recorded.
  EXPECT_EQ(plugins->SetPluginName(nullptr, "Someone"), kSPBadParameterError);
  EXPECT_EQ(problems(), Calls{"SP Plugins Suite: SetPluginName with a plug-in reference that is not self"});
  plugin.release(kSPPluginsSuite, kSPPluginsSuiteVersion);
  host.quit();
}

}  // namespace
}  // namespace typecove_test
