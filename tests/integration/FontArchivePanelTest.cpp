// The "Typecove" panel as a user meets it: what it shows after each refresh, its two layouts, and what
// its switch, check box, password field, buttons and flyout entry do, driven through the host's
// automation as a user clicks and types.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "FontArchivePanel.h"
#include "aihost/AppPreferences.h"
#include "aihost/Clock.h"
#include "hdicore/Widgets.h"

namespace typecove_test {
namespace {

namespace fs = std::filesystem;
using aihost::EntryValue;
using aihost::WidgetKind;
using aihost::WidgetView;
using aihost::WindowView;

const char kPanel[] = "Typecove";
const char kOtherMachineId[] = "0f9e8d7c-6b5a-4c3d-8e2f-1a0b9c8d7e6f";
const std::string kZipBytes = zipOf({{"DejaVuSans.ttf", "stored font bytes"}});
const char kWrongPasswordAlert[] = "The password is incorrect.";
const char kSwitchTooltip[] = "Select whether to enable\nTypecove automatic\nfont collecetion";
const char kIndicatorTooltip[] = "When this icon is visible, fonts have been archived inside of the document";
const char kPasswordTooltip[] = "Enter the password here which would be required to open the Typecove font archive";
const char kRequireText[] = "Require password to extract font archive";

// The widgets in the order the panel adds them.
enum PanelWidget { kSwitch, kAutoLabel, kIndicator, kUpdate, kExtract, kDelete, kCheckbox, kPasswordLabel, kField };

const aihost::ImageSet kSwitchOn = {24010, 24012, 24011, 24013, 24014, 24015, 24017, 24016, 24018, 24019};
const aihost::ImageSet kSwitchOff = {24000, 24002, 24001, 24003, 24004, 24005, 24007, 24006, 24008, 24009};
const aihost::ImageSet kIndicatorImages = {25000, 25002, 25001, 0, 0, 25005, 25007, 25006, 0, 0};
const aihost::ImageSet kPanelIcon = {16700, 0, 16701, 0, 0, 16704, 0, 16705, 0, 0};

std::vector<double> box(const aihost::Frame& frame) { return {frame.x, frame.y, frame.width, frame.height}; }

// A complete record written on the computer machine.
EntryValue archiveRecord(bool required, const std::string& password, const std::string& machine) {
  return recordOf({EntryValue::makeBoolean(required), EntryValue::makeString(password),
                   EntryValue::makeBinary(kZipBytes), EntryValue::makeUnicodeString("Contains fonts:\nDejaVu Sans"),
                   EntryValue::makeString(machine)});
}

// The same, requiring password when there is one.
EntryValue archiveRecord(const std::string& password, const std::string& machine) {
  return archiveRecord(!password.empty(), password, machine);
}

// What an archive's record lets through: nothing to ask when it holds no archive or does not require a
// password; otherwise its stored password, "" letting any answer through.
using Protection = std::optional<std::string>;

Protection protectionOf(const std::vector<EntryValue>& record) {
  if (record.size() <= 2 || !record[0].boolean) return std::nullopt;
  return record[1].bytes;
}

class FontArchivePanel : public ArchiveTest {
 protected:
  // A started plug-in with its panel shown from the Window menu, as a user opens it.
  void startWithPanel(const std::string& machineId = kMachineId) {
    startHost([machineId](aihost::Host& host) { host.runtime().setMachineId(machineId); });
    std::string error;
    host().menus().update();
    ASSERT_TRUE(host().menus().choose(kPanel, error)) << error;
  }

  // The panel window (the notice dialog shares its title).
  WindowView panel() {
    for (const WindowView& window : host().windows().list()) {
      if (window.kind == aihost::WindowKind::Panel && window.title == kPanel) return window;
    }
    ADD_FAILURE() << "no panel";
    return WindowView();
  }

  WidgetView widget(PanelWidget which) {
    const WindowView view = panel();
    if (view.widgets.size() != 9) {
      ADD_FAILURE() << "the panel holds " << view.widgets.size() << " widgets";
      return WidgetView();
    }
    return view.widgets[which];
  }

  static std::string selector(PanelWidget which) { return "#" + std::to_string(static_cast<int>(which)); }

  void click(PanelWidget which) {
    std::string error;
    ASSERT_TRUE(host().windows().click(kPanel, selector(which), error)) << error;
  }
  void doubleClick(PanelWidget which) {
    std::string error;
    ASSERT_TRUE(host().windows().doubleClick(kPanel, selector(which), error)) << error;
  }
  void typeInField(const std::string& chars) {
    std::string error;
    ASSERT_TRUE(host().windows().type(kPanel, selector(kField), chars, error)) << error;
  }
  void clearField() {
    std::string error;
    ASSERT_TRUE(host().windows().pressKey(kPanel, selector(kField), aihost::Key::SelectAll, error)) << error;
    ASSERT_TRUE(host().windows().pressKey(kPanel, selector(kField), aihost::Key::Delete, error)) << error;
  }
  // A click on the panel's background: the field's edit ends.
  void leaveField() {
    std::string error;
    ASSERT_TRUE(host().windows().clickWindow(kPanel, error)) << error;
  }
  void chooseFlyout(const std::string& entry) {
    std::string error;
    ASSERT_TRUE(host().windows().chooseFlyoutEntry(kPanel, entry, error)) << error;
  }
  // The status timer's refresh.
  void waitForRefresh() { host().clock().advance(3.0); }

  // "Poster.ai" with one line of DejaVu Sans and, when given, a record, opened as a user opens it.
  std::string openPoster(const std::optional<EntryValue>& record = std::nullopt) { return openSaved("Poster", record); }
  // The same for a document named name.
  std::string openSaved(const std::string& name, const std::optional<EntryValue>& record) {
    const std::string path = savedAndClosed(name, record);
    documents().openDocument(path);
    return path;
  }
  std::string savedAndClosed(const std::string& name, const std::optional<EntryValue>& record) {
    const std::string path = savedDocument(name + ".ai", {{{"DejaVu Sans", "Harbour Lights"}}});
    if (record) documents().setDictionaryEntry(kRecordKey, *record);
    documents().saveDocument();
    documents().closeDocument();
    return path;
  }
  Protection storedProtection() { return protectionOf(recordEntries()); }
  std::string extracted() { return docs_.file("Poster_fonts.zip"); }

  std::string prefsFile() { return home_.file("Norvale/Typecove 23/Preferences"); }
  // How often the preferences file was saved; every write of the settings saves it twice.
  int prefsSaves() {
    const std::string text = readBytes(prefsFile());
    const std::string key = "\"SaveCount\":";
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + key.size()));
  }
  bool prefsHold(const std::string& keyAndValue) {
    return readBytes(prefsFile()).find(keyAndValue) != std::string::npos;
  }
};

TEST_F(FontArchivePanel, BuiltInNormalModeWithEveryWidgetWhereItBelongs) {
  EXPECT_EQ(gPanelWidth, 240.0);
  startWithPanel();

  const WindowView view = panel();
  EXPECT_EQ(box(view.frame), (std::vector<double>{0, 0, 240, 114}));
  EXPECT_TRUE(view.shown);
  EXPECT_FALSE(view.resizableHorizontally || view.resizableVertically);
  EXPECT_EQ(view.icon, kPanelIcon);
  ASSERT_EQ(view.flyout.size(), 1u);
  EXPECT_EQ(view.flyout[0].text, "Use Free Mode");

  struct Expected {
    WidgetKind kind;
    std::vector<double> frame;
    std::string text;
    std::string tooltip;
  };
  const double button = hdi::core::kTextButtonHeight;
  const Expected expected[] = {
      {WidgetKind::ImageButton, {6, 8, 30, 16}, "", kSwitchTooltip},
      {WidgetKind::TextLabel, {38, 10, 200, hdi::core::kTextLabelHeight}, "Auto OFF", ""},
      {WidgetKind::ImageLabel, {94, 6, 23, 20}, "", kIndicatorTooltip},
      {WidgetKind::TextButton, {123, 6, 111, button}, "Update font archive",
       "Update the font archive stored in this document"},
      {WidgetKind::TextButton, {6, 36, 111, button}, "Extract font archive",
       "Extract fonts stored in this document into a Zip file"},
      {WidgetKind::TextButton, {123, 36, 111, button}, "Delete font archive",
       "Delete the font archive stored in this document"},
      {WidgetKind::Checkbox, {6, 66, 228, hdi::core::kCheckboxHeight}, kRequireText,
       "Check this to require a password when extracting fonts from the Typecove archive"},
      {WidgetKind::TextLabel, {6, 86, 55, hdi::core::kTextLabelHeight}, "Password:", kPasswordTooltip},
      {WidgetKind::TextField, {64, 84, 170, hdi::core::kTextFieldHeight}, "", kPasswordTooltip},
  };
  ASSERT_EQ(view.widgets.size(), std::size(expected));
  for (size_t i = 0; i < view.widgets.size(); ++i) {
    SCOPED_TRACE("widget #" + std::to_string(i));
    const WidgetView& w = view.widgets[i];
    EXPECT_EQ(w.kind, expected[i].kind);
    EXPECT_EQ(box(w.frame), expected[i].frame);
    EXPECT_EQ(w.text, expected[i].text);
    EXPECT_EQ(w.tooltip, expected[i].tooltip);
    EXPECT_EQ(w.style, 30);
  }
  EXPECT_EQ(view.widgets[kSwitch].images, kSwitchOff);
  EXPECT_EQ(view.widgets[kIndicator].images, kIndicatorImages);

  // "Password:" is tied to the field: clicking it puts the caret there.
  click(kPasswordLabel);
  EXPECT_TRUE(widget(kField).focused);
}

TEST_F(FontArchivePanel, FlyoutEntrySwitchesToTheExtractOnlyLayoutAndBackWithoutWritingPreferences) {
  startWithPanel();
  const WindowView normal = panel();
  const int saves = prefsSaves();

  chooseFlyout("Use Free Mode");
  EXPECT_TRUE(gGlobals.freeMode);
  WindowView view = panel();
  EXPECT_EQ(box(view.frame), (std::vector<double>{0, 0, 240, 60}));
  ASSERT_EQ(view.flyout.size(), 1u);
  EXPECT_EQ(view.flyout[0].text, "Use Normal Mode");
  struct Expected {
    PanelWidget widget;
    bool visible;
    std::vector<double> frame;
  };
  const Expected extractOnly[] = {
      {kSwitch, false, {6, 8, 30, 16}},
      {kAutoLabel, false, {38, 10, 200, hdi::core::kTextLabelHeight}},
      {kIndicator, false, {211, 30, 23, 20}},  // no document holds an archive
      {kUpdate, false, {123, 6, 111, hdi::core::kTextButtonHeight}},
      {kExtract, true, {6, 30, 193, hdi::core::kTextButtonHeight}},
      {kDelete, false, {123, 36, 111, hdi::core::kTextButtonHeight}},
      {kCheckbox, true, {6, 9, 22, hdi::core::kCheckboxHeight}},
      {kPasswordLabel, true, {22, 9, 55, hdi::core::kTextLabelHeight}},
      {kField, true, {77, 6, 157, hdi::core::kTextFieldHeight}},
  };
  for (const Expected& e : extractOnly) {
    SCOPED_TRACE("widget #" + std::to_string(e.widget));
    EXPECT_EQ(view.widgets[e.widget].visible, e.visible);
    EXPECT_EQ(box(view.widgets[e.widget].frame), e.frame);
  }
  EXPECT_EQ(view.widgets[kCheckbox].text, "");
  EXPECT_FALSE(view.widgets[kCheckbox].enabled);

  chooseFlyout("Use Normal Mode");
  EXPECT_FALSE(gGlobals.freeMode);
  view = panel();
  EXPECT_EQ(box(view.frame), box(normal.frame));
  EXPECT_EQ(view.flyout[0].text, "Use Free Mode");
  for (size_t i = 0; i < view.widgets.size(); ++i) {
    SCOPED_TRACE("widget #" + std::to_string(i));
    EXPECT_EQ(box(view.widgets[i].frame), box(normal.widgets[i].frame));
    EXPECT_EQ(view.widgets[i].text, normal.widgets[i].text);
    EXPECT_EQ(view.widgets[i].visible, normal.widgets[i].visible);
    EXPECT_EQ(view.widgets[i].enabled, normal.widgets[i].enabled);
  }
  EXPECT_EQ(prefsSaves(), saves);
}

TEST_F(FontArchivePanel, ExtractOnlyModeKeptInThePreferencesShapesThePanelFromTheStart) {
  startWithPanel();
  chooseFlyout("Use Free Mode");
  startWithPanel();  // the first host quits, saving the preferences; this one loads them

  const WindowView view = panel();
  EXPECT_EQ(box(view.frame), (std::vector<double>{0, 0, 240, 60}));
  EXPECT_EQ(view.flyout[0].text, "Use Normal Mode");
  EXPECT_FALSE(view.widgets[kUpdate].visible);
  EXPECT_EQ(view.widgets[kCheckbox].text, "");
}

TEST_F(FontArchivePanel, OtherFlyoutEntriesChangeNothing) {
  startWithPanel();
  hdi::core::Flyout flyout = gPlugin->panel.flyout();
  flyout.pushEntry(hdi::core::PopupEntry("useFreeModeToo", "Something else"));

  chooseFlyout("Something else");
  EXPECT_FALSE(gGlobals.freeMode);
  EXPECT_EQ(box(panel().frame), (std::vector<double>{0, 0, 240, 114}));
  EXPECT_EQ(panel().flyout[0].text, "Use Free Mode");
}

// What a refresh shows for each mode and document.
TEST_F(FontArchivePanel, RefreshShowsTheModeTheDocumentAndWhereItsArchiveWasWritten) {
  enum Document { kNone, kNoRecord, kTwoEntries, kArchiveFromHere, kArchiveFromElsewhere };
  struct Case {
    const char* name;
    bool extractOnly;
    Document document;
    bool indicator, update, extract, erase, checkboxEnabled, checked;
    std::string field;
  };
  const Case cases[] = {
      {"no document", false, kNone, false, false, false, false, true, false, ""},
      {"document without record", false, kNoRecord, false, true, false, false, true, false, ""},
      {"record of two entries", false, kTwoEntries, false, true, false, false, true, true, ""},
      {"archive written here", false, kArchiveFromHere, true, true, true, true, true, true, "secret"},
      {"archive written elsewhere", false, kArchiveFromElsewhere, true, true, true, true, true, true, ""},
      {"extract-only, no document", true, kNone, false, false, false, false, false, false, ""},
      {"extract-only, document without record", true, kNoRecord, false, false, false, false, false, false, ""},
      {"extract-only, archive written here", true, kArchiveFromHere, true, false, true, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startWithPanel();
    // The mode outlives a host in the preferences.
    if (gGlobals.freeMode != c.extractOnly) chooseFlyout(c.extractOnly ? "Use Free Mode" : "Use Normal Mode");
    switch (c.document) {
      case kNone: break;
      case kNoRecord: openPoster(); break;
      case kTwoEntries:
        openPoster(recordOf({EntryValue::makeBoolean(true), EntryValue::makeString("secret")}));
        break;
      case kArchiveFromHere: openPoster(archiveRecord("secret", kMachineId)); break;
      case kArchiveFromElsewhere: openPoster(archiveRecord("secret", kOtherMachineId)); break;
    }
    waitForRefresh();

    EXPECT_EQ(widget(kIndicator).visible, c.indicator);
    EXPECT_EQ(widget(kUpdate).enabled, c.update);
    EXPECT_EQ(widget(kExtract).enabled, c.extract);
    EXPECT_EQ(widget(kDelete).enabled, c.erase);
    EXPECT_EQ(widget(kCheckbox).enabled, c.checkboxEnabled);
    EXPECT_EQ(widget(kCheckbox).state, c.checked ? 1 : 0);
    EXPECT_EQ(widget(kField).text, c.field);
    EXPECT_TRUE(widget(kSwitch).enabled);
    EXPECT_TRUE(widget(kAutoLabel).enabled);
    EXPECT_EQ(widget(kAutoLabel).text, "Auto OFF");
    if (c.indicator) {
      EXPECT_EQ(widget(kIndicator).tooltip, "Contains fonts:\nDejaVu Sans");
    }

    // Text being typed outlives the refresh until the field commits it.
    typeInField("draft");
    waitForRefresh();
    EXPECT_EQ(widget(kField).text, c.field + "draft");
    clearField();
    host().windows().leaveField();
  }
}

// A refresh that falls while the user types a password leaves the field's text alone; everything else
// it refreshes as ever, and once the field has committed its text the refresh sets it again.
TEST_F(FontArchivePanel, PasswordBeingTypedSurvivesTheRefresh) {
  startWithPanel();
  const std::string path = openPoster(archiveRecord("", kOtherMachineId));
  const auto stored = recordEntries();
  typeInField("harbour");
  gGlobals.automaticMode = true;
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "harbour");
  EXPECT_EQ(widget(kAutoLabel).text, "Auto ON");
  typeInField(" lights");
  waitForRefresh();
  leaveField();
  EXPECT_EQ(gGlobals.password, "harbour lights");
  EXPECT_EQ(recordEntries(), stored);  // another computer's archive: kept until a rebuild
  documents().saveDocument();
  EXPECT_EQ(recordEntries().at(1).bytes, "harbour lights");

  // Focus alone keeps nothing: a field focused but not typed into is refreshed.
  std::string error;
  ASSERT_TRUE(host().windows().click(kPanel, selector(kField), error)) << error;
  gGlobals.password = "set elsewhere";
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "set elsewhere");
  EXPECT_TRUE(widget(kField).focused);

  // Extract-only mode empties the field at each refresh, but not while the user types into it.
  leaveField();
  chooseFlyout("Use Free Mode");
  typeInField("typed");
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "typed");
  leaveField();
  EXPECT_EQ(widget(kField).text, "");
}

TEST_F(FontArchivePanel, AnotherComputerSeesTheArchiveButNotItsPassword) {
  startWithPanel();
  const std::string path = openPoster();
  typeInField("secret");
  leaveField();
  documents().saveDocument();
  ASSERT_EQ(recordEntries().size(), 5u);

  startWithPanel(kOtherMachineId);
  documents().openDocument(path);
  waitForRefresh();
  EXPECT_TRUE(widget(kIndicator).visible);
  EXPECT_EQ(widget(kCheckbox).state, 1);
  EXPECT_EQ(widget(kField).text, "");
  EXPECT_EQ(gGlobals.password, "");  // another computer's password is not this one's to hold

  // Extract takes the empty field, not the stored password.
  click(kExtract);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWrongPasswordAlert});
  EXPECT_FALSE(fs::exists(extracted()));

  // Typing it extracts; the archive stays the other computer's, and the field keeps the text.
  const auto stored = recordEntries();
  typeInField("secret");
  click(kExtract);
  EXPECT_TRUE(fs::exists(extracted()));
  EXPECT_EQ(recordEntries(), stored);
  EXPECT_EQ(widget(kField).text, "secret");

  // Opened again, the document shows its password no more than before it was typed.
  documents().closeDocument();
  documents().openDocument(path);
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "");
}

// A settings change on a document whose archive another computer wrote keeps the record as it is: a
// rebuild here would take this computer's fonts and drop those it lacks. The shared settings and the
// panel take the change, and Update, or a save while automatic archiving is on, stores it with a
// rebuild.
TEST_F(FontArchivePanel, SettingsChangeKeepsAnotherComputersArchiveUntilARebuild) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool required;
    std::string password;  // the shared setting; the record's is not loaded
    std::string field;     // what the panel shows, and the rebuild stores
    bool rebuildBySave;    // else by Update
  };
  const std::vector<Case> cases = {
      {"password committed",
       [this] {
         typeInField("new secret");
         leaveField();
       },
       true, "new secret", "new secret", false},
      {"password committed, rebuilt at a save", [this] { typeInField("new secret\n"); }, true, "new secret",
       "new secret", true},
      {"require password switched off", [this] { click(kCheckbox); }, false, "", "", true},
      {"empty password committed",
       [this] {
         click(kField);
         leaveField();
       },
       false, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithPanel();
    gGlobals.automaticMode = false;  // as the case before may have left it in the preferences
    openPoster(archiveRecord("secret", kOtherMachineId));
    const auto stored = recordEntries();
    const int saves = prefsSaves();
    c.change();
    waitForRefresh();

    EXPECT_EQ(recordEntries(), stored);
    EXPECT_FALSE(documents().modified());
    EXPECT_EQ(gGlobals.requirePassword, c.required);
    EXPECT_EQ(gGlobals.password, c.password);
    EXPECT_EQ(widget(kCheckbox).state, c.required ? 1 : 0);
    EXPECT_EQ(widget(kField).text, c.field);
    EXPECT_EQ(prefsSaves(), saves);  // with a document the settings wait for the next write

    if (c.rebuildBySave) {
      click(kSwitch);
      documents().saveDocument();
    } else {
      click(kUpdate);
    }
    const auto rebuilt = recordEntries();
    ASSERT_EQ(rebuilt.size(), 5u);
    EXPECT_EQ(rebuilt[0], EntryValue::makeBoolean(c.required));
    EXPECT_EQ(rebuilt[1], EntryValue::makeString(c.required ? c.field : ""));
    EXPECT_EQ(rebuilt[4], EntryValue::makeString(kMachineId));
  }
}

// The menu command's answer serves that extraction alone: refused or accepted, the panel, the next save
// and the preferences keep the password they had.
TEST_F(FontArchivePanel, PromptAnswerChangesNoSetting) {
  struct Case {
    const char* what;
    std::string stored;
    std::string answer;
    bool extracts;
  };
  const Case cases[] = {
      {"wrong answer", "harbour lights", "harbor lights", false},
      {"right answer", "harbour lights", "harbour lights", true},
      {"any answer where the stored password is empty", "", "harbor lights", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithPanel();
    gGlobals.automaticMode = false;  // as the case before may have left it in the preferences
    openPoster(archiveRecord(true, c.stored, kMachineId));
    waitForRefresh();
    EXPECT_EQ(widget(kField).text, c.stored);  // this computer's archive shows its password

    answerPrompt(c.answer);
    ASSERT_TRUE(chooseExtract());
    EXPECT_EQ(fs::exists(extracted()), c.extracts);
    waitForRefresh();
    EXPECT_EQ(widget(kField).text, c.stored);
    click(kSwitch);  // automatic archiving on; the preferences are written
    EXPECT_TRUE(prefsHold("\"pWord\":\"" + c.stored + "\""));
    documents().saveDocument();
    EXPECT_EQ(storedProtection(), c.stored);
    EXPECT_EQ(gPlugin->lastPromptPassword, c.answer);
  }
}

// In extract-only mode, which rebuilds nothing, the menu command takes the record's settings as it always
// did: the disabled box shows whether the record asks for a password, and a password committed to extract
// is not kept, whatever the prompt is answered.
TEST_F(FontArchivePanel, ExtractOnlyMenuCommandTakesTheRecordsSettings) {
  struct Case {
    const char* what;
    bool required;
    std::string committed;  // in the field before the command
  };
  const Case cases[] = {
      {"a record asking for its password, the prompt cancelled", true, ""},
      {"a record asking for none, extracted at once", false, "typed to extract"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithPanel();
    if (!gGlobals.freeMode) chooseFlyout("Use Free Mode");
    openPoster(archiveRecord(c.required, c.required ? "harbour lights" : "", kMachineId));
    click(kField);
    typeInField(c.committed + "\n");
    waitForRefresh();
    EXPECT_EQ(widget(kCheckbox).state, c.committed.empty() ? 0 : 1);

    if (c.required) answerPrompt("", "Cancel");
    ASSERT_TRUE(chooseExtract());
    EXPECT_EQ(fs::exists(extracted()), !c.required);
    waitForRefresh();
    EXPECT_EQ(widget(kCheckbox).state, c.required ? 1 : 0);
    EXPECT_EQ(gGlobals.password, "");
  }
}

// Extract takes what the field shows as the password setting while one is required, as it always did: a
// record that names no computer shows no password, and after Extract and a rebuild here the field shows
// the empty setting, not the record's password.
TEST_F(FontArchivePanel, ExtractTakesTheFieldAsThePasswordSetting) {
  startWithPanel();
  openPoster(recordOf({EntryValue::makeBoolean(true), EntryValue::makeString("harbour lights"),
                       EntryValue::makeBinary(kZipBytes)}));
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "");
  click(kExtract);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWrongPasswordAlert});
  EXPECT_FALSE(fs::exists(extracted()));
  click(kUpdate);
  EXPECT_EQ(storedProtection(), "");
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "");
}

// Text typed into the field and not committed belongs to the document it was typed for: when another
// document becomes current the field shows that one's settings, and a save or a commit stores them.
TEST_F(FontArchivePanel, TextTypedForOneDocumentStaysWithIt) {
  struct Case {
    const char* what;
    bool fromNoDocument;
    std::function<void()> change;  // Poster becomes current
  };
  const std::vector<Case> cases = {
      {"another document becomes current", false, [this] { documents().switchTo(0); }},
      {"the current document closes", false, [this] { documents().closeDocument(); }},
      {"typed with no document open, one opens", true, [this] { documents().openDocument(docs_.file("Poster.ai")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithPanel();
    gGlobals.automaticMode = false;  // as the case before may have left it in the preferences
    if (c.fromNoDocument) {
      savedAndClosed("Poster", archiveRecord("harbour lights", kMachineId));
    } else {
      openPoster(archiveRecord("harbour lights", kMachineId));
      openSaved("Letter", archiveRecord("letter secret", kOtherMachineId));
    }
    gGlobals.automaticMode = true;
    typeInField("letter-pw");
    c.change();
    waitForRefresh();
    waitForRefresh();
    EXPECT_EQ(widget(kField).text, "harbour lights");

    documents().saveDocument();
    EXPECT_EQ(storedProtection(), "harbour lights");
    click(kUpdate);  // the field commits what it shows, then the archive is rebuilt
    EXPECT_EQ(storedProtection(), "harbour lights");
    if (documents().count() == 2) {
      documents().switchTo(1);
      EXPECT_EQ(storedProtection(), "letter secret");
    }
  }
}

// Extract-only mode loads no password and rebuilds nothing: back in normal mode the panel shows the
// current document's settings again, as they were before, and the next save keeps them.
TEST_F(FontArchivePanel, BackInNormalModeThePanelShowsTheDocumentsSettings) {
  struct Case {
    const char* what;
    std::string machine;
    std::string field;  // after the return
  };
  const Case cases[] = {
      {"this computer's archive", kMachineId, "harbour lights"},
      // The password committed to extract shows no more than before it was typed.
      {"another computer's archive", kOtherMachineId, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startWithPanel();
    if (!gGlobals.freeMode) chooseFlyout("Use Free Mode");
    openPoster(archiveRecord("harbour lights", c.machine));
    gGlobals.automaticMode = true;
    typeInField("harbour lights\n");
    click(kExtract);
    EXPECT_EQ(readBytes(extracted()), kZipBytes);
    chooseFlyout("Use Normal Mode");
    EXPECT_EQ(widget(kField).text, c.field);
    EXPECT_EQ(widget(kCheckbox).state, 1);

    documents().saveDocument();
    EXPECT_EQ(storedProtection(), c.field);  // another computer's: rebuilt with the empty field
  }
}

// Without a document the settings are the preferences: going back to normal mode keeps them.
TEST_F(FontArchivePanel, BackInNormalModeWithoutDocumentThePreferencesStay) {
  startWithPanel();
  typeInField("kept secret\n");
  chooseFlyout("Use Free Mode");
  startWithPanel();  // the preferences saved at the first host's end start the second
  ASSERT_TRUE(gGlobals.freeMode);
  chooseFlyout("Use Normal Mode");
  click(kSwitch);
  EXPECT_TRUE(gGlobals.requirePassword);
  EXPECT_TRUE(prefsHold("\"pWord\":\"kept secret\""));
  EXPECT_TRUE(prefsHold("\"usePasswd\":true"));
}

// Unticking "Require password" over another computer's archive keeps the archive as it is until a
// rebuild: it still requires its password, and only that password extracts it.
TEST_F(FontArchivePanel, UntickingOpensNoArchiveOfAnotherComputer) {
  startWithPanel();
  openPoster(archiveRecord("letter secret", kOtherMachineId));
  const auto stored = recordEntries();
  click(kCheckbox);
  click(kExtract);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWrongPasswordAlert});
  EXPECT_FALSE(fs::exists(extracted()));
  EXPECT_EQ(recordEntries(), stored);
  waitForRefresh();
  EXPECT_EQ(widget(kCheckbox).state, 0);  // the user's setting, which the next rebuild stores

  // The menu command asks, as the archive requires, and the right answer extracts.
  answerPrompt("letter secret");
  ASSERT_TRUE(chooseExtract());
  EXPECT_EQ(readBytes(extracted()), kZipBytes);
  click(kUpdate);
  EXPECT_EQ(storedProtection(), std::nullopt);
}

// Another computer's password is for whoever was given it: a rebuild here stores what the field holds,
// "" where it is empty, and afterwards neither the field, the next save nor the preferences reveal it.
TEST_F(FontArchivePanel, AnotherComputersPasswordIsNeverShownNorKept) {
  startWithPanel();
  gGlobals.automaticMode = false;
  openPoster(archiveRecord("letter secret", kOtherMachineId));
  click(kUpdate);
  EXPECT_EQ(storedProtection(), "");
  EXPECT_EQ(recordEntries().at(4), EntryValue::makeString(kMachineId));
  waitForRefresh();
  EXPECT_EQ(widget(kField).text, "");

  click(kSwitch);  // automatic archiving on; the preferences are written
  EXPECT_FALSE(prefsHold("letter secret"));
  documents().saveDocument();
  EXPECT_EQ(storedProtection(), "");
}

// The indicator's tooltip is the current document's: one whose record lists no fonts shows the
// indicator's own text, not the list of the document before.
TEST_F(FontArchivePanel, IndicatorTooltipBelongsToTheCurrentDocument) {
  startWithPanel();
  openPoster(archiveRecord("", kMachineId));
  newDocument({});
  documents().setDictionaryEntry(kRecordKey, recordOf({EntryValue::makeBoolean(false), EntryValue::makeString(""),
                                                       EntryValue::makeBinary(kZipBytes)}));
  documents().switchTo(0);
  waitForRefresh();
  EXPECT_EQ(widget(kIndicator).tooltip, "Contains fonts:\nDejaVu Sans");
  documents().switchTo(1);
  waitForRefresh();
  EXPECT_TRUE(widget(kIndicator).visible);
  EXPECT_EQ(widget(kIndicator).tooltip, kIndicatorTooltip);
}

TEST_F(FontArchivePanel, SwitchAndItsLabelToggleAutomaticArchivingAndWriteThePreferencesAtOnce) {
  startWithPanel();
  int saves = prefsSaves();

  click(kSwitch);
  EXPECT_TRUE(gGlobals.automaticMode);
  EXPECT_EQ(widget(kAutoLabel).text, "Auto ON");
  EXPECT_EQ(widget(kSwitch).images, kSwitchOn);
  EXPECT_EQ(prefsSaves(), saves += 2);
  EXPECT_TRUE(prefsHold("\"TypecoveOn\":true"));

  click(kAutoLabel);
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_EQ(widget(kSwitch).images, kSwitchOff);
  EXPECT_EQ(prefsSaves(), saves += 2);

  // The second press of a double click toggles again.
  openPoster();
  doubleClick(kSwitch);
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_EQ(prefsSaves(), saves += 4);
  doubleClick(kAutoLabel);
  EXPECT_FALSE(gGlobals.automaticMode);
  EXPECT_TRUE(host().windows().documentHasFocus());
}

TEST_F(FontArchivePanel, RequirePasswordWritesThePreferencesWithoutDocumentAndRewritesTheArchiveWithOne) {
  startWithPanel();
  int saves = prefsSaves();
  click(kCheckbox);
  EXPECT_TRUE(gGlobals.requirePassword);
  EXPECT_EQ(prefsSaves(), saves += 2);
  EXPECT_TRUE(prefsHold("\"usePasswd\":true"));
  EXPECT_TRUE(host().windows().documentHasFocus());

  openPoster();
  click(kCheckbox);  // loading the poster cleared the setting: this click sets it again
  EXPECT_TRUE(gGlobals.requirePassword);
  const auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries[0].boolean);
  EXPECT_EQ(entries[1].bytes, "");  // the field is empty
  EXPECT_EQ(widget(kCheckbox).state, 1);
  EXPECT_TRUE(widget(kIndicator).visible);
  EXPECT_EQ(prefsSaves(), saves);
}

TEST_F(FontArchivePanel, CommittedPasswordIsStoredAndAnEmptyOneClearsRequirePassword) {
  startWithPanel();
  openPoster();
  const int saves = prefsSaves();

  typeInField("secret");
  leaveField();
  auto entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries[0].boolean);
  EXPECT_EQ(entries[1].bytes, "secret");
  EXPECT_EQ(widget(kField).text, "secret");  // the archive is this computer's now
  EXPECT_EQ(widget(kCheckbox).state, 1);

  clearField();
  leaveField();
  EXPECT_FALSE(gGlobals.requirePassword);
  EXPECT_EQ(gGlobals.password, "");
  entries = recordEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_FALSE(entries[0].boolean);
  EXPECT_EQ(entries[1].bytes, "");
  EXPECT_EQ(widget(kCheckbox).state, 0);
  EXPECT_EQ(prefsSaves(), saves);  // with a document the settings wait for the next write
}

TEST_F(FontArchivePanel, EnterCommitsThePasswordOnce) {
  startWithPanel();
  const int saves = prefsSaves();
  typeInField("secret\n");
  EXPECT_EQ(gGlobals.password, "secret");
  EXPECT_TRUE(gGlobals.requirePassword);
  EXPECT_EQ(prefsSaves(), saves + 2);
  EXPECT_TRUE(prefsHold("\"pWord\":\"secret\""));
  EXPECT_TRUE(host().windows().documentHasFocus());
}

TEST_F(FontArchivePanel, FieldCommitsBeforeTheClickedButtonActs) {
  startWithPanel();
  openPoster();
  click(kUpdate);
  ASSERT_EQ(recordEntries().size(), 5u);

  // Had Delete run first, the commit would have rebuilt the archive.
  typeInField("secret");
  host().alerts().queueAnswer(true);
  click(kDelete);
  EXPECT_EQ(gGlobals.password, "secret");
  EXPECT_TRUE(recordEntries().empty());
  EXPECT_FALSE(widget(kIndicator).visible);
}

TEST_F(FontArchivePanel, UpdateShowsTheNewArchiveAtOnce) {
  startWithPanel();
  openPoster();
  click(kUpdate);

  EXPECT_EQ(recordEntries().size(), 5u);
  EXPECT_TRUE(widget(kIndicator).visible);
  EXPECT_EQ(widget(kIndicator).tooltip, "Contains fonts:\nDejaVu Sans");
  EXPECT_TRUE(widget(kExtract).enabled);
  EXPECT_TRUE(widget(kDelete).enabled);
  EXPECT_TRUE(host().windows().documentHasFocus());
}

TEST_F(FontArchivePanel, ExtractOnlyModeExtractsWithThePasswordTypedIntoTheField) {
  startWithPanel();
  chooseFlyout("Use Free Mode");
  openPoster(archiveRecord("secret", kOtherMachineId));
  const auto stored = recordEntries();

  typeInField("secret");
  click(kExtract);
  EXPECT_EQ(readBytes(extracted()), kZipBytes);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{std::string(kSavedAlertHead) + "Poster_fonts.zip"});
  EXPECT_EQ(widget(kField).text, "");
  EXPECT_EQ(recordEntries(), stored);  // extract-only mode never rewrites

  // The typed password served that extraction only.
  fs::remove(extracted());
  host().alerts().clear();
  click(kExtract);
  EXPECT_EQ(alertTexts(), std::vector<std::string>{kWrongPasswordAlert});
  EXPECT_FALSE(fs::exists(extracted()));

  // Enter commits it as well; the refresh that follows empties the field.
  typeInField("secret\n");
  waitForRefresh();
  click(kExtract);
  EXPECT_EQ(readBytes(extracted()), kZipBytes);
}

// ---- a random walk through everything that stores an archive's password or uses it ----

std::string describe(const Protection& protection) { return protection ? "\"" + *protection + "\"" : "none"; }

// What the user should see and get, as the panel, the menu command and the documents promise it: a
// document's protection changes only when its own field is committed, its box is clicked, it is updated
// or saved, and an extraction goes through only with the password given for it.
struct PasswordModel {
  struct Document {
    std::string name;
    Protection saved;
    std::string savedWriter;  // the computer its saved record names
    Protection protection;    // while open
    std::string writer;
  };
  std::string computer = kMachineId;
  Document documents[2];
  std::vector<int> open;  // in the host's order
  int current = -1;       // index into open
  bool extractOnly = false;
  bool automatic = false;
  bool required = false;             // the check box
  std::string shown;                 // the field in normal mode with nothing typed
  std::optional<std::string> typed;  // what the user typed since the field last committed or was loaded
  bool focused = false;
  std::string extractOnlyCommitted;  // kept for the next Extract in extract-only mode
  std::string lastAnswer;            // the prompt's offer

  bool anyOpen() const { return current >= 0; }
  Document& doc() { return documents[open[current]]; }
  bool thisComputers() { return doc().writer == computer; }
  std::string field() const {
    if (typed) return *typed;
    return extractOnly || current < 0 ? "" : shown;
  }
  bool opens(const std::string& entered) {
    const Protection& p = doc().protection;
    return !p || p->empty() || *p == entered;
  }

  // A document became current, or the panel went back to normal mode: its settings show. Only this
  // computer's archive shows its password.
  void load() {
    typed.reset();
    required = anyOpen() && doc().protection.has_value();
    shown = anyOpen() && thisComputers() && doc().protection ? *doc().protection : "";
  }
  // The record is built again from the box and the field.
  void rebuild() {
    doc().protection = required ? Protection(field()) : std::nullopt;
    doc().writer = computer;
  }
  // The field loses the focus: its text is the password, and this computer's archive is rebuilt with it.
  void commit() {
    if (!focused) return;
    focused = false;
    const std::string text = field();
    typed.reset();
    required = !text.empty();
    if (extractOnly) {
      extractOnlyCommitted = text;
    } else if (anyOpen()) {
      shown = text;
      if (thisComputers()) rebuild();
    }
  }
  void type(const std::string& text) {
    focused = true;
    typed = text;
  }
  void clickBox() {
    commit();
    required = !required;
    if (anyOpen() && thisComputers()) rebuild();
  }
  void save() {
    if (automatic && !extractOnly) rebuild();
    doc().saved = doc().protection;
    doc().savedWriter = doc().writer;
  }
  bool extractFromPanel() {
    commit();
    std::string entered = field();
    if (entered.empty() && extractOnly) entered = extractOnlyCommitted;
    extractOnlyCommitted.clear();
    return opens(entered);
  }
  void openDocument(int which) {
    documents[which].protection = documents[which].saved;
    documents[which].writer = documents[which].savedWriter;
    open.push_back(which);
    current = static_cast<int>(open.size()) - 1;
    load();
  }
  void close() {
    open.erase(open.begin() + current);
    current = open.empty() ? -1 : std::min(current, static_cast<int>(open.size()) - 1);
    load();
  }
  void switchMode() {
    extractOnly = !extractOnly;
    if (!extractOnly && anyOpen()) load();
  }
  // The host starts afresh on the other computer; the modes come with the preferences.
  void moveTo(const std::string& other) {
    computer = other;
    open.clear();
    current = -1;
    load();
    focused = false;
    extractOnlyCommitted.clear();
    lastAnswer.clear();
  }
};

// How the user ends the password prompt.
enum class PromptEnd { kOk, kEnter, kCancel, kEscape, kCloseBox };
const char* const kPromptEnds[] = {"OK", "Enter", "Cancel", "Escape", "its close box"};

// What the user does next; the deck weighs the steps that touch a password most.
enum class Step {
  kType, kEmpty, kLeave, kBox, kUpdate, kSwitchAutomatic, kExtract, kMenu, kMode, kOpen, kSwitchDocument, kClose,
  kSave, kWait, kOtherComputer
};
const Step kDeck[] = {Step::kType,     Step::kType,           Step::kEmpty,          Step::kLeave,
                      Step::kBox,      Step::kBox,            Step::kUpdate,         Step::kSwitchAutomatic,
                      Step::kExtract,  Step::kMenu,           Step::kMenu,           Step::kMode,
                      Step::kOpen,     Step::kSwitchDocument, Step::kClose,          Step::kSave,
                      Step::kWait,     Step::kOtherComputer};

// A random walk through everything that stores or uses an archive's password, on two documents whose
// archives come from two computers, checked against the model after every step. TYPECOVE_WALK_SEED
// replays another walk.
TEST_F(FontArchivePanel, PasswordsChangeOnlyWhenTheUserMeansItAndExtractionNeedsTheRightOne) {
  const char* seedText = std::getenv("TYPECOVE_WALK_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 42u;
  const size_t steps = 400;
  std::mt19937 random(seed);
  const auto pick = [&random](size_t count) { return static_cast<size_t>(random() % count); };
  std::string error;

  startWithPanel();
  // The first launch's welcome shows after 30 seconds in a window of the panel's title; it is read first.
  host().clock().advance(31.0);
  ASSERT_TRUE(host().windows().click(kPanel, "OK", error)) << error;
  const std::string font = docs_.file("WalkSans.ttf");
  writeBytes(font, "a small font");
  const std::string passwords[] = {"harbour lights", "letter secret", "harbor lights"};
  PasswordModel model;
  model.documents[0] = {"Poster", passwords[0], kMachineId, {}, {}};
  model.documents[1] = {"Letter", passwords[1], kOtherMachineId, {}, {}};
  std::string paths[2];
  for (int d = 0; d < 2; ++d) {
    const PasswordModel::Document& document = model.documents[d];
    newDocument({{{"Walk Sans", document.name}}});
    documents().defineFont("Walk Sans", {font});
    documents().setDictionaryEntry(kRecordKey, archiveRecord(*document.saved, document.savedWriter));
    paths[d] = docs_.file(document.name + ".ai");
    documents().saveDocumentAs(paths[d]);
    documents().closeDocument();
  }
  for (int d = 0; d < 2; ++d) {
    documents().openDocument(paths[d]);
    model.openDocument(d);
  }

  std::vector<std::string> trace;
  const auto fail = [&](const std::string& what) {
    std::string walk;
    for (size_t i = 0; i < trace.size(); ++i) walk += "\n  " + std::to_string(i + 1) + ". " + trace[i];
    ADD_FAILURE() << "seed " << seed << " (TYPECOVE_WALK_SEED=" << seed << " replays it), after:" << walk << "\n"
                  << what;
  };
  while (trace.size() < steps) {
    const bool open = model.anyOpen();
    const bool normal = !model.extractOnly;
    bool extracted = false;
    std::string action;
    switch (kDeck[pick(std::size(kDeck))]) {
      case Step::kType: {
        const std::string& text = passwords[pick(3)];
        const bool enter = pick(2) == 1;
        action = "type \"" + text + "\"" + (enter ? " and Enter" : "");
        clearField();
        typeInField(text + (enter ? "\n" : ""));
        model.type(text);
        if (enter) model.commit();
        break;
      }
      case Step::kEmpty:
        action = "empty the field";
        clearField();
        model.type("");
        break;
      case Step::kLeave:
        action = "leave the field";
        leaveField();
        model.commit();
        break;
      case Step::kBox:
        if (!normal) continue;
        action = "click \"Require password\"";
        click(kCheckbox);
        model.clickBox();
        break;
      case Step::kUpdate:
        if (!normal || !open) continue;
        action = "click \"Update font archive\"";
        click(kUpdate);
        model.commit();
        model.rebuild();
        break;
      case Step::kSwitchAutomatic:
        if (!normal) continue;
        action = "click the automatic-archiving switch";
        click(kSwitch);
        model.commit();
        model.automatic = !model.automatic;
        break;
      case Step::kExtract:
        if (!open) continue;
        action = "click \"Extract font archive\"";
        click(kExtract);
        extracted = model.extractFromPanel();
        break;
      case Step::kMenu: {
        if (!open) continue;
        action = "choose \"Extract Typecove Archive...\"";
        if (!model.doc().protection) {
          extracted = true;
          ASSERT_TRUE(chooseExtract());
          break;
        }
        const PromptEnd end = static_cast<PromptEnd>(pick(std::size(kPromptEnds)));
        const size_t choice = pick(5);  // one of the passwords, nothing, or what the prompt offers
        const std::string answer = choice < 3 ? passwords[choice] : "";
        const bool offered = choice == 4;
        action += (offered ? ", keep the offered answer" : ", answer \"" + answer + "\"") + ", then " +
                  kPromptEnds[static_cast<int>(end)];
        const std::string offer = model.lastAnswer;
        host().windows().queueForDialog(kPromptTitle, [&, end, answer, offered, offer] {
          aihost::Windows& windows = host().windows();
          aihost::WidgetView field;
          if (windows.findWidget(kPromptTitle, "#1", field, error) && field.text != offer) {
            error = "the prompt offered \"" + field.text + "\", not \"" + offer + "\"";
          }
          if (!offered) {
            windows.pressKey(kPromptTitle, "#1", aihost::Key::SelectAll, error);
            windows.pressKey(kPromptTitle, "#1", aihost::Key::Delete, error);
            if (!answer.empty()) windows.type(kPromptTitle, "#1", answer, error);
          }
          switch (end) {
            case PromptEnd::kOk: windows.click(kPromptTitle, "OK", error); break;
            case PromptEnd::kEnter: windows.pressKey(kPromptTitle, "#1", aihost::Key::Enter, error); break;
            case PromptEnd::kCancel: windows.click(kPromptTitle, "Cancel", error); break;
            case PromptEnd::kEscape: windows.pressKey(kPromptTitle, "#1", aihost::Key::Escape, error); break;
            case PromptEnd::kCloseBox: windows.close(kPromptTitle, error); break;
          }
        });
        ASSERT_TRUE(chooseExtract());
        model.commit();  // the prompt takes the keyboard
        const std::string given = offered ? offer : answer;
        if ((end == PromptEnd::kOk || end == PromptEnd::kEnter) && !given.empty()) {
          model.lastAnswer = given;
          extracted = model.opens(given);
        }
        break;
      }
      case Step::kMode:
        action = std::string("choose \"") + (normal ? "Use Free Mode" : "Use Normal Mode") + "\"";
        chooseFlyout(normal ? "Use Free Mode" : "Use Normal Mode");
        model.switchMode();
        break;
      case Step::kOpen: {
        const int which = static_cast<int>(pick(2));
        if (std::find(model.open.begin(), model.open.end(), which) != model.open.end()) continue;
        action = "open " + model.documents[which].name;
        documents().openDocument(paths[which]);
        model.openDocument(which);
        break;
      }
      case Step::kSwitchDocument:
        if (model.open.size() != 2) continue;
        model.current = 1 - model.current;
        action = "switch to " + model.doc().name;
        documents().switchTo(model.current);
        model.load();
        break;
      case Step::kClose:
        if (!open) continue;
        action = "close " + model.doc().name;
        documents().closeDocument();
        model.close();
        break;
      case Step::kSave:
        if (!open) continue;
        action = "save " + model.doc().name;
        documents().saveDocument();
        model.save();
        break;
      case Step::kWait:
        action = "wait for the status timer";
        waitForRefresh();
        break;
      case Step::kOtherComputer: {
        const std::string other = model.computer == kMachineId ? kOtherMachineId : kMachineId;
        action = std::string("quit, and start on the ") + (other == kMachineId ? "first" : "second") + " computer";
        startWithPanel(other);
        model.moveTo(other);
        break;
      }
    }
    trace.push_back(action);

    if (!error.empty()) return fail(error);
    if (!host().problems().empty()) return fail("the host saw: " + host().problems().front());
    if (host().windows().queuedDialogActions() != 0) return fail("no password prompt was shown");
    if (model.anyOpen() && protectionOf(recordEntries()) != model.doc().protection) {
      return fail(model.doc().name + " is protected by " + describe(protectionOf(recordEntries())) + ", not " +
                  describe(model.doc().protection));
    }
    for (int d = 0; d < 2; ++d) {
      const std::string zip = docs_.file(model.documents[d].name + "_fonts.zip");
      const bool written = fs::exists(zip);
      fs::remove(zip);
      if (written != (extracted && &model.doc() == &model.documents[d])) {
        return fail(model.documents[d].name + "_fonts.zip was " + (written ? "written" : "not written"));
      }
    }
    host().alerts().clear();
  }
}

TEST_F(FontArchivePanel, NothingIsBuiltWhileThePluginIsNotEnabled) {
  aihost::HostOptions options;
  options.home = home_.path();
  options.majorVersion = 29;
  host_ = std::make_unique<aihost::Host>(options);
  host_->loadEntry(&PluginMain, tcove::resources::typecoveResourceBlob(), tcove::resources::typecoveResourceBlobSize());
  host_->appPreferences().put("NvTypecove-30", "launchedThisVersion", 2);
  host_->start();

  EXPECT_TRUE(host().windows().list().empty());
  ASSERT_NE(gPlugin, nullptr);
  EXPECT_TRUE(gPlugin->panel.isEmpty());
  EXPECT_TRUE(gPlugin->passwordPrompt.isEmpty());
}

}  // namespace
}  // namespace typecove_test
