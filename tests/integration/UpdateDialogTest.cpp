// The update dialog as a user meets it: its layout, the automatic-check box, the days field's input
// filter, "Not Now" and "Get Update" with the download link.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "TCSystem.h"
#include "UpdateFixture.h"
#include "aihost/Runtime.h"
#include "aihost/Transcript.h"

namespace {

using typecove_test::kUpdateTitle;
using typecove_test::kVersionPath;
using typecove_test::readBytes;

// Shown once when the box is switched off, after the question, and once when a button applies an
// interval read as more than 30. The check is on the value before it is cut to a whole number:
// "30.5" warns yet stores 30.
const char kRecommendation[] = "Update checks to this version of Typecove are recommended at least every 30 days.";
// The server sees only the path: the tests cut this scheme and host off the link to get it.
const char kReleaseLink[] = "https://www.norvale.example/software/plugins/win/Typecove23-30x64.zip";
const char kBetaLink[] = "https://www.norvale.example/software/plugins/win_beta/Typecove23-30x64_beta.zip";

// Flattens the frame so one EXPECT_EQ compares the whole rectangle and prints all four values on
// failure.
std::vector<double> frameOf(const aihost::WidgetView& view) {
  return {view.frame.x, view.frame.y, view.frame.width, view.frame.height};
}

// Tests check the preferences file on disk through prefsFile as well as gPrefs in memory, since a
// button should also save what it sets.
class UpdateDialog : public typecove_test::UpdateTest {
 protected:
  std::string prefsFile() const { return readBytes(home_.file("Norvale/Typecove 23/Preferences")); }
};

// The dialog already exists, hidden, once startup ends; a reply later shows it, so no check is
// needed here.
TEST_F(UpdateDialog, IsBuiltAtPostStartupWithItsLayoutAndNotShown) {
  aihost::Host& host = startHost();
  aihost::WindowView dialog;
  ASSERT_TRUE(host.windows().findWindow(kUpdateTitle, dialog));
  EXPECT_EQ(dialog.kind, aihost::WindowKind::ModalDialog);
  EXPECT_FALSE(dialog.shown);
  EXPECT_EQ(dialog.frame.width, 320);
  EXPECT_EQ(dialog.frame.height, 200);

  using Kind = aihost::WidgetKind;
  const struct {
    Kind kind;
    const char* text;
    std::vector<double> frame;
    int32_t style;      // buttons: 10 cancel, 20 default; 30 for the others
    int32_t state;      // the check box: on
    int32_t alignment;  // the field: centred
  } widgets[] = {
      {Kind::TextLabel, "An update to Typecove plugin is available.", {20, 20, 270, 96}, 30, 0, 10},
      {Kind::Checkbox, "Check for updates every", {20, 132, 165, 18}, 30, 1, 10},
      {Kind::TextField, "30", {184, 130, 40, 22}, 30, 0, 20},
      {Kind::TextLabel, "days", {228, 132, 36, 16}, 30, 0, 10},
      {Kind::TextButton, "Not Now", {20, 164, 135, 21}, 10, 0, 10},
      {Kind::TextButton, "Get Update", {165, 164, 135, 21}, 20, 0, 10},
  };
  ASSERT_EQ(dialog.widgets.size(), std::size(widgets));  // no button row of the dialog's own
  // Widgets are compared in order; the "#n" names used below pick the widget at index n: "#1" is
  // the box, "#2" the days field.
  for (size_t i = 0; i < std::size(widgets); ++i) {
    SCOPED_TRACE(widgets[i].text);
    const aihost::WidgetView& widget = dialog.widgets[i];
    EXPECT_EQ(widget.kind, widgets[i].kind);
    EXPECT_EQ(widget.text, widgets[i].text);
    EXPECT_EQ(frameOf(widget), widgets[i].frame);
    EXPECT_EQ(widget.style, widgets[i].style);
    EXPECT_EQ(widget.state, widgets[i].state);
    EXPECT_EQ(widget.alignment, widgets[i].alignment);
    EXPECT_TRUE(widget.enabled);
  }
}

// The box and field are set from gPrefs each time the dialog shows, not once when it is built.
TEST_F(UpdateDialog, EachShowingSetsTheBoxAndTheFieldFromTheSettings) {
  aihost::Host& host = startHostAfterStartupPhase();
  gPrefs->autoCheck = false;
  gPrefs->daysText = "12";
  bool focused = true;
  insideDialog([&] {
    EXPECT_EQ(dialogWidget("#1").state, 0);
    EXPECT_EQ(dialogWidget("#2").text, "12");
    // With the box off the field is disabled, so the focus should stay with the document.
    focused = !host.windows().documentHasFocus();
    std::string error;
    EXPECT_TRUE(host.windows().close(kUpdateTitle, error)) << error;
  });
  // A reply equal to this version still shows the dialog on a user's check, which runs the actions
  // above.
  manualCheck("25.11");
  EXPECT_FALSE(focused);
  // Closed without a button: the interval in force is scheduled, and the next showing shows it.
  EXPECT_EQ(gPrefs->checkIntervalDays, 30);
  EXPECT_EQ(gPrefs->nextCheckDate, typecove_test::kNextCheckIn30Days);
  // The "12" typed earlier is dropped: daysText is rewritten from the stored interval.
  EXPECT_EQ(gPrefs->daysText, "30");
}

// Switching the box off disables the field, gives the focus to the document and alerts. Switching
// it on enables and refocuses the field without a second alert.
TEST_F(UpdateDialog, TheBoxSwitchesTheFieldAndWarnsOnlyWhenSwitchedOff) {
  aihost::Host& host = startHostAfterStartupPhase();
  insideDialog([&] {
    EXPECT_TRUE(dialogWidget("#2").focused);
    click("#1");
    EXPECT_FALSE(gPrefs->autoCheck);
    EXPECT_FALSE(dialogWidget("#2").enabled);
    EXPECT_TRUE(host.windows().documentHasFocus());
    EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string("Are you sure you want to disable this? ") +
                                                     kRecommendation});
    click("#1");
    EXPECT_TRUE(gPrefs->autoCheck);
    EXPECT_TRUE(dialogWidget("#2").enabled);
    EXPECT_TRUE(dialogWidget("#2").focused);
    EXPECT_EQ(alertTexts().size(), 1u);
    // A third click leaves the box off, so the saved setting tested below is false.
    click("#1");
    click("Not Now");
  });
  manualCheck("25.11");
  EXPECT_FALSE(gPrefs->autoCheck);
  EXPECT_NE(prefsFile().find("\"autoVCheck\":false"), std::string::npos);
}

// interval is the stored value, nextCheck the date it schedules, and recommends whether the
// recommendation alert follows.
struct DaysCase {
  const char* name;
  std::string text;
  int32_t interval;
  const char* nextCheck;
  bool recommends;
};

std::ostream& operator<<(std::ostream& out, const DaysCase& c) { return out << c.name; }

class UpdateDialogDays : public UpdateDialog, public ::testing::WithParamInterface<DaysCase> {};

// pasteDays replaces the field's text and "Not Now" reads it. The value is clamped to 1..180, then
// stored, scheduled and saved.
TEST_P(UpdateDialogDays, NotNowTakesTheIntervalClampedAndSchedulesIt) {
  const DaysCase& c = GetParam();
  startHostAfterStartupPhase();
  insideDialog([&] {
    pasteDays(c.text);
    click("Not Now");
  });
  manualCheck("25.11");

  EXPECT_EQ(gPrefs->checkIntervalDays, c.interval);
  EXPECT_EQ(gPrefs->nextCheckDate, c.nextCheck);
  EXPECT_FALSE(gPrefs->checkDue);
  EXPECT_TRUE(gPrefs->autoCheck);
  // The alert appears only for values read above 30.
  EXPECT_EQ(alertTexts(), c.recommends ? std::vector<std::string>{kRecommendation} : std::vector<std::string>());
  EXPECT_NE(prefsFile().find("\"vCheckFreq\":" + std::to_string(c.interval) + "\r\n"), std::string::npos);

  // The next showing shows the interval as stored.
  std::string shown;
  insideDialog([&] {
    shown = dialogWidget("#2").text;
    click("Not Now");
  });
  manualCheck("25.11");
  // The field is filled from the stored number, so clamped input such as "500" comes back as
  // "180".
  EXPECT_EQ(shown, std::to_string(c.interval));
}

// An empty field and "nan" fall back to 30. "7,9" reads only 7, because reading stops at the
// comma. Numbers outside the int range clamp to 180 or 1 rather than overflowing.
INSTANTIATE_TEST_SUITE_P(
    Days, UpdateDialogDays,
    ::testing::Values(DaysCase{"Empty", "", 30, "2027-01-11", false},
                      DaysCase{"FortyFive", "45", 45, "2027-01-26", true},
                      DaysCase{"FiveHundred", "500", 180, "2027-06-10", true},
                      DaysCase{"ThirtyAndAHalf", "30.5", 30, "2027-01-11", true},
                      DaysCase{"CommaDecimal", "7,9", 7, "2026-12-19", false},
                      DaysCase{"Zero", "0", 1, "2026-12-13", false},
                      DaysCase{"BeyondTheIntegerRange", "9e99", 180, "2027-06-10", true},
                      DaysCase{"JustBeyondTheIntegerRange", "2147483648", 180, "2027-06-10", true},
                      DaysCase{"BelowTheIntegerRange", "-2147483649", 1, "2026-12-13", false},
                      DaysCase{"FarBelowTheIntegerRange", "-1e300", 1, "2026-12-13", false},
                      DaysCase{"NotANumber", "nan", 30, "2027-01-11", false}),
    [](const ::testing::TestParamInfo<DaysCase>& info) { return info.param.name; });

// The filter passes or refuses each change by the kind of key typed last, not by the text the
// change brings.
TEST_F(UpdateDialog, TheFilterJudgesTheLastTypedKey) {
  aihost::Host& host = startHostAfterStartupPhase();
  aihost::Windows& windows = host.windows();
  struct Step {
    const char* what;
    std::function<void(std::string&)> act;
    std::string text;
  };
  // The steps run in order: each starts from the text and the last key the step before left.
  const std::vector<Step> steps = {
      // Before any key is typed there is nothing to judge by: the change is let through.
      {"cut before any key", [&](std::string& e) { windows.pressKey(kUpdateTitle, "#2", aihost::Key::SelectAll, e);
                                                    // The cut is let through even though the field keeps
                                                    // a value from its setup.
                                                    windows.cut(kUpdateTitle, "#2", e); }, ""},
      {"digit", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "4", e); }, "4"},
      {"letter", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "a", e); }, "4"},
      {"second digit", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "2", e); }, "42"},
      {"backspace", [&](std::string& e) { windows.pressKey(kUpdateTitle, "#2", aihost::Key::Backspace, e); }, "4"},
      // A paste right after a typed key is judged by it.
      {"paste after backspace", [&](std::string& e) { windows.paste(kUpdateTitle, "#2", "2", e); }, "42"},
      // The field takes no control character, but a paste right after it is judged by it.
      {"byte 127", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "\x7f", e); }, "42"},
      {"paste after byte 127", [&](std::string& e) { windows.paste(kUpdateTitle, "#2", "5", e); }, "425"},
      {"U+F000", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "\xef\x80\x80", e); }, "425\xef\x80\x80"},
      {"U+00E9", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "\xc3\xa9", e); }, "425\xef\x80\x80"},
      // Delete and cut only take text out: they pass whatever key was typed before them.
      {"delete after a refused key",
       [&](std::string& e) { windows.pressKey(kUpdateTitle, "#2", aihost::Key::Home, e);
                             // Home then Delete takes the first character out. The "é" refused
                             // just before does not stop it.
                             windows.pressKey(kUpdateTitle, "#2", aihost::Key::Delete, e); }, "25\xef\x80\x80"},
      {"cut after a refused key", [&](std::string& e) { windows.pressKey(kUpdateTitle, "#2", aihost::Key::SelectAll, e);
                                                         windows.cut(kUpdateTitle, "#2", e); }, ""},
      {"digit again", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "1", e); }, "1"},
      // Delete types nothing: judged by the digit before it.
      {"delete", [&](std::string& e) { windows.pressKey(kUpdateTitle, "#2", aihost::Key::SelectAll, e);
                                        windows.pressKey(kUpdateTitle, "#2", aihost::Key::Delete, e); }, ""},
      {"paste after a digit", [&](std::string& e) { windows.paste(kUpdateTitle, "#2", "9 days", e); }, "9 days"},
      {"letter after paste", [&](std::string& e) { windows.type(kUpdateTitle, "#2", "x", e); }, "9 days"},
      {"paste after a letter", [&](std::string& e) { windows.paste(kUpdateTitle, "#2", "77", e); }, "9 days"},
  };
  // daysText must follow every change the filter lets into the field, refused ones included as no
  // change.
  insideDialog([&] {
    for (const Step& step : steps) {
      std::string error;
      step.act(error);
      EXPECT_EQ(error, "") << step.what;
      EXPECT_EQ(dialogWidget("#2").text, step.text) << step.what;
      EXPECT_EQ(gPrefs->daysText, step.text) << step.what;
    }
    // Leaving the field hands the focus back to the document.
    std::string error;
    // Clicking the window outside the field is what moves the focus away from it.
    EXPECT_TRUE(windows.clickWindow(kUpdateTitle, error)) << error;
    EXPECT_TRUE(windows.documentHasFocus());
    click("Not Now");
  });
  manualCheck("25.11");
  // "9 days" is read as its leading number, 9; the text after it is ignored.
  EXPECT_EQ(gPrefs->checkIntervalDays, 9);
}

// alt holds the Alt key during the click, which picks the beta link; serverHangsUp makes the
// download request fail.
struct DownloadCase {
  const char* name;
  bool alt;
  bool serverHangsUp;
  const char* link;
};

std::ostream& operator<<(std::ostream& out, const DownloadCase& c) { return out << c.name; }

class UpdateDialogDownload : public UpdateDialog, public ::testing::WithParamInterface<DownloadCase> {};

// "Get Update" also applies the days field like "Not Now": 45 is stored, scheduled, saved and
// warned about.
TEST_P(UpdateDialogDownload, GetUpdateRequestsTheLinkOnceThenOpensItInTheBrowser) {
  const DownloadCase& c = GetParam();
  aihost::Host& host = startHostAfterStartupPhase();
  const std::string path = std::string(c.link).substr(std::string("https://www.norvale.example").size());
  if (c.serverHangsUp) server_.hangUp(path);
  insideDialog([&] {
    pasteDays("45");
    // Modifiers are cleared right after the click so no later action sees Alt held.
    if (c.alt) host.runtime().setModifiers(kTCModifierAlt);
    click("Get Update");
    host.runtime().setModifiers(0);
  });
  // A newer version, so the dialog offers the update.
  manualCheck("25.12");

  EXPECT_EQ(server_.requests(), (std::vector<std::string>{kVersionPath, path}));
  // The link opens even when its request was cut off.
  EXPECT_EQ(host.runtime().openedUrls(), std::vector<std::string>{c.link});
  EXPECT_EQ(gPrefs->downloadURL, c.link);
  // The same file name is expected for every case, the beta link included.
  EXPECT_EQ(gPrefs->downloadFileName, "Typecove23-30x64");
  EXPECT_EQ(gPrefs->checkIntervalDays, 45);
  EXPECT_EQ(gPrefs->nextCheckDate, "2027-01-26");
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kRecommendation});
  EXPECT_NE(prefsFile().find("\"vCheckFreq\":45\r\n"), std::string::npos);
  // The transcript records the hand-off to the browser as a "browser: " line with the link.
  const std::vector<std::string> lines = host.transcript().lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("browser: ") + c.link), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Links, UpdateDialogDownload,
                         ::testing::Values(DownloadCase{"Release", false, false, kReleaseLink},
                                           DownloadCase{"BetaWithAlt", true, false, kBetaLink},
                                           DownloadCase{"FailedRequestStillOpens", false, true, kReleaseLink}),
                         [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

// A replaced request is kept in replacedRequests until its own reply arrives, and that reply still
// opens the browser.
TEST_F(UpdateDialog, ADownloadReplacedByANewCheckStillOpensItsLink) {
  aihost::Host& host = startHostAfterStartupPhase();
  server_.respond(kVersionPath, 200, "25.12");
  insideDialog([&] {
    click("Get Update");
    // The download is in flight when an automatic check replaces it.
    ASSERT_NE(gPrefs->pendingRequest, nullptr);
    // The automatic check gets an older version, so it ends silently and shows no second dialog.
    server_.respond(kVersionPath, 200, "25.0");
    gPrefs->checkForUpdate(false);
    EXPECT_EQ(gPrefs->replacedRequests.size(), 1u);
  });
  gPrefs->checkForUpdate(true);
  awaitReplies();

  EXPECT_EQ(host.runtime().openedUrls(), std::vector<std::string>{kReleaseLink});
  // Three requests: the user's check, the download, and the automatic check that replaced it.
  EXPECT_EQ(server_.requests().size(), 3u);
  EXPECT_TRUE(alertTexts().empty());
}

}  // namespace
