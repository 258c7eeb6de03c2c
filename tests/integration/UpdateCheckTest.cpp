// The check for a newer version against a local stand-in of the maker's server: how each reply is read
// on a user's and on the automatic check, failures, the schedule of automatic checks, and requests that
// replace one another.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "Globals.h"
#include "UpdateFixture.h"
#include "aihost/Alerts.h"
#include "aihost/Clock.h"
#include "aihost/Menus.h"
#include "aihost/Runtime.h"
#include "aihost/Windows.h"
#include "hdicore/InternetGET.h"

namespace {

using typecove_test::kNextCheckIn30Days;
using typecove_test::kToday;
using typecove_test::kUpdateTitle;
using typecove_test::kVersionPath;
using typecove_test::readBytes;

const char kUpToDate[] = "Your Typecove plugin is up to date.";
const char kAvailable[] = "Typecove (version 25.1.1) update is available: ";
const char kNotSupported[] = "This version of Typecove is not currently supported.";
const char kNotListed[] = "The plugin Typecove is not currently listed. Please contact support@norvale.example.";
const char kFailedCheckAlert[] =
    "Software update check for Typecove plugin failed. Please check www.norvale.example web site for a product "
    "update, then contact support@norvale.example if this problem persists.";
const char kErrorPage[] = "<html><body><h1>500 Internal Server Error</h1></body></html>\n";
const char kHtmlNotFound[] = "<html><body><h1>404 Not Found</h1></body></html>\n";
const char kCaptivePortal[] = "<!DOCTYPE html><html><head><title>Hotel Wi-Fi</title></head><body>Sign in</body>";

struct ReplyCase {
  const char* name;
  bool manual;
  int status;
  std::string body;
  std::string label;  // the dialog's text; "" when no dialog shows
  std::vector<std::string> alerts;
};

std::ostream& operator<<(std::ostream& out, const ReplyCase& c) { return out << c.name; }

class UpdateCheckReply : public typecove_test::UpdateTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(UpdateCheckReply, IsJudgedAgainstThisVersionAndShownOrTold) {
  const ReplyCase& c = GetParam();
  aihost::Host& host = startHostAfterStartupPhase();
  server_.respond(kVersionPath, c.status, c.body);
  std::string label;
  if (!c.label.empty()) {
    insideDialog([&] {
      label = dialogWidget("#0").text;
      click("Not Now");
    });
  }

  if (c.manual) {
    gPrefs->checkForUpdate(true);
  } else {
    host.clock().advance(60.0);  // the automatic check, 90 seconds after startup
  }
  awaitReplies();

  EXPECT_EQ(server_.requests(), std::vector<std::string>{kVersionPath});
  EXPECT_EQ(label, c.label);
  EXPECT_EQ(host.windows().queuedDialogActions(), 0u);
  EXPECT_EQ(alertTexts(), c.alerts);
  const bool shown = !c.label.empty();
  // Only a shown dialog (or a user's empty reply) ends the check; otherwise the next launch checks again.
  EXPECT_EQ(gPrefs->nextCheckDate, shown ? kNextCheckIn30Days : kToday);
  EXPECT_EQ(gPrefs->checkDue, !shown);
  // A failed check (no number read, or not a success) ends the user's check; a number that shows nothing
  // leaves it.
  const bool failed = c.alerts == std::vector<std::string>{kFailedCheckAlert};
  EXPECT_EQ(gPrefs->manualCheck, c.manual && !shown && !failed);
}

const ReplyCase kReplyCases[] = {
    {"ThisVersionOnAUsersCheckIsUpToDate", true, 200, "25.11", kUpToDate, {}},
    {"ThisVersionOnTheAutomaticCheckSaysNothing", false, 200, "25.11", "", {}},
    {"OlderVersionOnAUsersCheckIsUpToDate", true, 200, "25.1", kUpToDate, {}},
    {"NewerVersionShowsTheBodyAsReceived", true, 200, "25.2\n", std::string(kAvailable) + "25.2\n", {}},
    {"NewerVersionOnTheAutomaticCheck", false, 200, " \t26 (beta soon)\r\n",
     std::string(kAvailable) + " \t26 (beta soon)\r\n", {}},
    // Only the decimal form is a number: what follows it is text.
    {"ExponentFormIsNewer", false, 200, "2.6e1", std::string(kAvailable) + "2.6e1", {}},
    {"SignedNumberIsNewer", true, 200, "+26", std::string(kAvailable) + "+26", {}},
    {"ExponentWithoutDigitsIsTheNumberBeforeIt", true, 200, "26e", std::string(kAvailable) + "26e", {}},
    {"HalfWithoutALeadingZeroIsUpToDate", true, 200, ".5", kUpToDate, {}},
    {"HexadecimalFormIsZeroFollowedByText", false, 200, "0x1A", "", {kNotListed}},
    {"HexadecimalFormOnAUsersCheckIsUpToDate", true, 200, "0x1Ap0", kUpToDate, {}},
    {"NotSupportedOnTheAutomaticCheck", false, 200, "-1", "", {kNotSupported}},
    {"NotSupportedOnAUsersCheckIsUpToDate", true, 200, "-1", kUpToDate, {}},
    {"NotListedOnTheAutomaticCheck", false, 200, "0", "", {kNotListed}},
    {"NotListedOnAUsersCheckIsUpToDate", true, 200, "0", kUpToDate, {}},
    // A body the number reader takes nothing from is no answer, whatever the status says.
    {"PageWithoutANumberOnTheAutomaticCheckSaysNothing", false, 200, kHtmlNotFound, "", {}},
    {"PageWithoutANumberOnAUsersCheckFails", true, 200, kErrorPage, "", {kFailedCheckAlert}},
    {"CaptivePortalOnAUsersCheckFails", true, 200, kCaptivePortal, "", {kFailedCheckAlert}},
    {"TextWithoutALeadingNumberOnAUsersCheckFails", true, 200, "version 26", "", {kFailedCheckAlert}},
    {"BlanksAloneOnAUsersCheckFail", true, 200, " \r\n", "", {kFailedCheckAlert}},
    {"SignWithoutDigitsOnTheAutomaticCheckSaysNothing", false, 200, "-", "", {}},
    {"ZeroFollowedByTextIsNotListed", false, 200, "0 (retired)", "", {kNotListed}},
    {"AnySuccessStatusIsAnAnswer", true, 203, "25.2", std::string(kAvailable) + "25.2", {}},
    // A reply whose status is not a success is no answer, whatever its body says.
    {"NotFoundOnAUsersCheckFails", true, 404, "404 page not found", "", {kFailedCheckAlert}},
    {"ServerErrorOnAUsersCheckFails", true, 500, kErrorPage, "", {kFailedCheckAlert}},
    {"NotFoundPageOnTheAutomaticCheckSaysNothing", false, 404, kHtmlNotFound, "", {}},
    {"ServerErrorOnTheAutomaticCheckSaysNothing", false, 503, "30", "", {}},
    {"RedirectOnAUsersCheckFails", true, 302, "30", "", {kFailedCheckAlert}},
    // A reply longer than the kit keeps is no answer and is never shown.
    {"ReplyLongerThanTheBoundOnAUsersCheckFails", true, 200, std::string(hdi::core::kMaxBodyBytes + 1, '9'), "",
     {kFailedCheckAlert}},
    {"ReplyLongerThanTheBoundOnTheAutomaticCheckSaysNothing", false, 200,
     "26 " + std::string(hdi::core::kMaxBodyBytes, '.'), "", {}},
    // Words that begin as infinity or not-a-number do not begin with a number: a failed check.
    {"SignInPageOnAUsersCheckFails", true, 200, "Information: please sign in", "", {kFailedCheckAlert}},
    {"SignInPageOnTheAutomaticCheckSaysNothing", false, 200, "Information: please sign in", "", {}},
    {"CafePageOnAUsersCheckFails", true, 200, "Nancy's Cafe\nWelcome!", "", {kFailedCheckAlert}},
    {"InfinityOnTheAutomaticCheckSaysNothing", false, 200, "inf", "", {}},
    {"NotANumberOnAUsersCheckFails", true, 200, "nan", "", {kFailedCheckAlert}},
    {"NotANumberOnTheAutomaticCheckSaysNothing", false, 200, "NAN(1)", "", {}},
    {"EmptyReplyOnAUsersCheckAlerts", true, 200, "", "", {kFailedCheckAlert}},
    {"EmptyReplyOnTheAutomaticCheckSaysNothing", false, 200, "", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Replies, UpdateCheckReply, ::testing::ValuesIn(kReplyCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

using UpdateCheck = typecove_test::UpdateTest;

TEST_F(UpdateCheck, DuringTheStartupPhaseNoticesAreQueuedButAnEmptyReplyAlertsAtOnce) {
  startHost();
  const std::vector<std::string> queued = gGlobals.queuedMessages;  // the welcome

  manualCheck("");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kFailedCheckAlert});

  server_.respond(kVersionPath, 200, "-1");
  gPrefs->manualCheck = false;
  gPrefs->onVersionReply();  // no request in flight: nothing at all
  gPrefs->checkForUpdate(false);
  awaitReplies();
  std::vector<std::string> expected = queued;
  expected.push_back(kNotSupported);
  EXPECT_EQ(gGlobals.queuedMessages, expected);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kFailedCheckAlert});
}

TEST_F(UpdateCheck, TheReplyIsReadWithADecimalPointWhateverLocaleTheHostSet) {
  startHostAfterStartupPhase();
  // A host running with a decimal comma, made from the system's locale sources in a temporary folder.
  typecove_test::TempFolder locales;
  const std::string make = "localedef -i de_DE -f UTF-8 '" + locales.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  ::unsetenv("LOCPATH");
  if (!commaLocale) GTEST_SKIP() << "the decimal-comma locale could not be set";

  std::string label;
  insideDialog([&] {
    label = dialogWidget("#0").text;
    click("Not Now");
  });
  manualCheck("25.2");
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(label, std::string(kAvailable) + "25.2");
}

// The user starts the check from the About box, which closes at once; the failure is told afterwards.
TEST_F(UpdateCheck, EveryFailureOfAUsersCheckIsToldAndAnAutomaticOneStaysSilent) {
  aihost::Host& host = startHostAfterStartupPhase();
  std::string nobody;
  {
    typecove_test::HttpsTestServer stopped;
    nobody = stopped.connectTo();
  }
  const std::string notice = "Unable to establish internet connection to check for Typecove plugin update: ";
  const struct {
    const char* what;
    std::string connectTo;
    std::string caFile;
    bool hangUp;
    std::string reason;  // how the kit's error text begins, where it says
  } failures[] = {
      {"no connection at all", nobody, server_.caFile(), false, "The Internet appears to be offline."},
      {"certificate not trusted", server_.connectTo(), "", false, ""},
      {"reply cut off", server_.connectTo(), server_.caFile(), true, ""},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    host.runtime().setNetworkSettings(failure.connectTo, failure.caFile);
    if (failure.hangUp) {
      server_.hangUp(kVersionPath);
    } else {
      server_.respond(kVersionPath, 200, "30");
    }
    host.alerts().clear();
    host.windows().queueForDialog("About Typecove", [&] {
      std::string error;
      EXPECT_TRUE(host.windows().click("About Typecove", "Check for updates", error)) << error;
    });
    std::string error;
    EXPECT_TRUE(host.menus().choose("Typecove...", error, "About Norvale Plugins")) << error;
    aihost::WindowView about;
    ASSERT_TRUE(host.windows().findWindow("About Typecove", about));
    EXPECT_FALSE(about.shown);
    EXPECT_TRUE(alertTexts().empty());
    awaitReplies();
    const std::vector<std::string> alerts = alertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind(notice + failure.reason, 0), 0u) << alerts[0];
    EXPECT_GT(alerts[0].size(), notice.size()) << "the kit's error text is missing";
    EXPECT_TRUE(gPrefs->manualCheck);  // left as it was by the failure

    host.alerts().clear();
    gPrefs->checkForUpdate(false);
    awaitReplies();
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_TRUE(gPrefs->checkDue);
    EXPECT_EQ(gPrefs->nextCheckDate, kToday);
  }
}

struct AutomaticCase {
  const char* name;
  bool autoCheck;
  bool checkDue;
  bool checks;
};

std::ostream& operator<<(std::ostream& out, const AutomaticCase& c) { return out << c.name; }

class AutomaticCheck : public typecove_test::UpdateTest, public ::testing::WithParamInterface<AutomaticCase> {};

TEST_P(AutomaticCheck, HasOneChancePerLaunchNinetySecondsAfterStartup) {
  const AutomaticCase& c = GetParam();
  aihost::Host& host = startHost();
  server_.respond(kVersionPath, 200, "25.0");
  gPrefs->autoCheck = c.autoCheck;
  gPrefs->checkDue = c.checkDue;

  host.clock().advance(89.9);
  EXPECT_FALSE(gPrefs->autoCheckDone);
  EXPECT_EQ(gPrefs->pendingRequest, nullptr);
  host.clock().advance(0.1);
  EXPECT_TRUE(gPrefs->autoCheckDone);
  EXPECT_EQ(gPrefs->pendingRequest != nullptr, c.checks);
  awaitReplies();

  // However the first chance went, there is no second one in this launch.
  gPrefs->autoCheck = true;
  gPrefs->checkDue = true;
  gPrefs->onAutoCheckTimer();
  EXPECT_EQ(gPrefs->pendingRequest, nullptr);
  EXPECT_EQ(server_.requests().size(), c.checks ? 1u : 0u);
  EXPECT_FALSE(gPrefs->manualCheck);
}

INSTANTIATE_TEST_SUITE_P(Schedule, AutomaticCheck,
                         ::testing::Values(AutomaticCase{"OnAndDue", true, true, true},
                                           AutomaticCase{"Off", false, true, false},
                                           AutomaticCase{"NotDue", true, false, false}),
                         [](const ::testing::TestParamInfo<AutomaticCase>& info) { return info.param.name; });

TEST_F(UpdateCheck, SchedulingClampsTheIntervalStoresItAndMovesTheDateAhead) {
  startHost();
  struct Case {
    int32_t interval;
    int32_t stored;
    const char* date;
  };
  const Case cases[] = {{0, 1, "2026-12-13"},   {-5, 1, "2026-12-13"},  {181, 180, "2027-06-10"},
                        {180, 180, "2027-06-10"}, {45, 45, "2027-01-26"}, {1, 1, "2026-12-13"}};
  for (const Case& c : cases) {
    gPrefs->checkIntervalDays = c.interval;
    gPrefs->checkDue = true;
    gPrefs->scheduleNextCheck();
    EXPECT_EQ(gPrefs->checkIntervalDays, c.stored) << c.interval;
    EXPECT_EQ(gPrefs->nextCheckDate, c.date) << c.interval;
    EXPECT_FALSE(gPrefs->checkDue);
    const std::string file = readBytes(home_.file("Norvale/Typecove 23/Preferences"));
    EXPECT_NE(file.find("\"vCheckFreq\":" + std::to_string(c.stored) + "\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find(std::string("\"vCheckDue\":\"") + c.date + "\""), std::string::npos) << file;
  }
}

TEST_F(UpdateCheck, ACheckStartedAgainAnswersOnceAndTheReplacedRequestIsFreedByItsOwnReply) {
  startHostAfterStartupPhase();
  server_.respond(kVersionPath, 200, "25.5");
  int showings = 0;
  insideDialog([&] {
    ++showings;
    click("Not Now");
  });

  gPrefs->checkForUpdate(true);
  gPrefs->checkForUpdate(true);
  EXPECT_EQ(gPrefs->replacedRequests.size(), 1u);
  awaitReplies();

  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(showings, 1);
  EXPECT_FALSE(gPrefs->manualCheck);
  EXPECT_TRUE(alertTexts().empty());
}

TEST_F(UpdateCheck, QuittingWithRequestsInFlightRunsNoCallback) {
  aihost::Host& host = startHostAfterStartupPhase();
  // An answer that shows the update dialog and moves the next check on, whichever check reads it.
  server_.respond(kVersionPath, 200, "30");
  gPrefs->checkForUpdate(true);
  gPrefs->checkForUpdate(false);
  // Both answers wait in the host's queue for the main thread when the host quits.
  ASSERT_TRUE(host.clock().waitUntilPosted(30.0, 2));
  host.quit();
  host.clock().runPending();

  EXPECT_TRUE(host.alerts().shown().empty());
  for (const aihost::WindowView& window : host.windows().list()) EXPECT_FALSE(window.shown) << window.title;
  EXPECT_NE(readBytes(home_.file("Norvale/Typecove 23/Preferences")).find(std::string("\"vCheckDue\":\"") + kToday),
            std::string::npos);
  EXPECT_TRUE(host.runtime().openedUrls().empty());
}

}  // namespace
