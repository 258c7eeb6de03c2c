// The kit's windows and widgets over the host's window suite, driven as a user would drive them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WindowObjects.h"
#include "WindowsFixture.h"
#include "aihost/Clock.h"
#include "aihost/Transcript.h"

namespace typecove_test {
namespace {

using hdi::core::Button;
using hdi::core::Checkbox;
using hdi::core::Flyout;
using hdi::core::ModalDialog;
using hdi::core::Panel;
using hdi::core::Point;
using hdi::core::PopupEntry;
using hdi::core::Rect;
using hdi::core::Size;
using hdi::core::TextField;
using hdi::core::WebView;
using Strings = std::vector<std::string>;

// A field's "changed" report comes from its edit ending when the focus leaves it. It runs before
// the callback of the widget clicked next.
TEST_F(WindowsTest, AFieldsEditEndsBeforeTheNextWidgetActs) {
  buildPanel();
  std::string error;
  ASSERT_TRUE(windows().type("Fixture", "name field", "ab", error)) << error;
  ASSERT_TRUE(windows().click("Fixture", "Go", error)) << error;
  ASSERT_TRUE(windows().click("Fixture", "Check", error)) << error;
  // "checkbox 1" is the state after the click turned the unchecked box on.
  EXPECT_EQ(probe.log, (Strings{"field changing: a", "field changing: ab", "field changed: ab", "button", "checkbox 1"}));

  // Leaving a field reports it also when its text did not change; text set by the program reports nothing.
  probe.log.clear();
  probe.field.setText("zz");
  ASSERT_TRUE(windows().click("Fixture", "name field", error)) << error;
  ASSERT_TRUE(windows().click("Fixture", "other field", error)) << error;
  // leaveField hands the focus back to the document, which the check after this sequence confirms.
  windows().leaveField();
  probe.field.focus();
  // Focus moves made by the program also end edits. Focusing other logs field's "changed", and
  // unfocusing other logs its own empty text.
  probe.other.focus();
  probe.other.unfocus();
  EXPECT_EQ(probe.log, (Strings{"field changed: zz", "other changed: ", "field changed: zz", "other changed: "}));
  EXPECT_TRUE(windows().documentHasFocus());

  // A label tied to the field focuses it; Enter outside a modal dialog reports the field and keeps the focus.
  probe.log.clear();
  ASSERT_TRUE(windows().click("Fixture", "Name:", error)) << error;
  EXPECT_TRUE(widget("Fixture", "name field").focused);
  ASSERT_TRUE(windows().pressKey("Fixture", "name field", aihost::Key::Enter, error)) << error;
  EXPECT_TRUE(widget("Fixture", "name field").focused);
  // Clicking Go takes the focus from the field that the label focused, which logs the second
  // "field changed: zz". Then the double click runs both button callbacks.
  ASSERT_TRUE(windows().doubleClick("Fixture", "Go", error)) << error;
  EXPECT_EQ(probe.log, (Strings{"label", "field changed: zz", "field changed: zz", "button", "button second"}));
}

TEST_F(WindowsTest, ACheckBoxReportsItsNewStateAndTheProgramsChangesRunNoCallback) {
  buildPanel();
  std::string error;
  // Starting from Mixed, a click gives 1 and the double click's two presses give 0 and then 1.
  // setChecked(false) adds no entry.
  probe.checkbox.setState(Checkbox::Mixed);
  ASSERT_TRUE(windows().click("Fixture", "Check", error)) << error;
  ASSERT_TRUE(windows().doubleClick("Fixture", "Check", error)) << error;
  probe.checkbox.setChecked(false);
  EXPECT_EQ(probe.log, (Strings{"checkbox 1", "checkbox 0", "checkbox 1"}));
  EXPECT_EQ(probe.checkbox.state(), Checkbox::Unchecked);
}

// Each step acts on the field "name field", which starts with the text "12"; then its text, the key
// it reports and whether the value-changing callback ran.
struct KeyStep {
  // One of "type", "paste", "cut" or "key"; the test's if chain dispatches on it.
  const char* action;
  // Text for type and paste, a name for keyNamed on "key", and empty for cut.
  const char* argument;
  // Expected field text after the step. Steps build on one another: the caret left by one step is
  // where the next acts.
  const char* text;
  // Expected lastKeyString(). Backspace, whether pressed or typed as "\b", reports the same
  // one-byte "\x08".
  const char* lastKey;
  // Whether exactly one "field changing" entry with the new text is logged.
  bool changing;
};

// Trace of the caret. "home" puts it before "12" and "delete" leaves "2". Typing 4 gives "42" and
// typing 5 after the 4 gives "452". Backspace leaves "42" again. "end" followed by "delete"
// changes nothing. "left" then "delete" leaves "4", and the paste appends to make "430.5".
const KeyStep kKeySteps[] = {
    {"key", "home", "12", "", false},
    {"key", "delete", "2", "", true},  // a change before any typed key: the key text is still empty
    {"type", "4", "42", "4", true},
    {"type", "5", "452", "5", true},
    {"key", "backspace", "42", "\x08", true},
    {"key", "end", "42", "\x08", false},
    {"key", "delete", "42", "\x08", false},  // nothing after the caret: no change
    {"key", "left", "42", "\x08", false},
    {"key", "delete", "4", "\x08", true},   // Delete types no character: the key text stays
    {"paste", "30.5", "430.5", "\x08", true},
    {"type", "\x01", "430.5", "\x01", false},  // a control character is reported but adds no text
    {"key", "select-all", "430.5", "\x01", false},
    {"type", "\xEF\x80\x81", "\xEF\x80\x81", "\xEF\x80\x81", true},  // replaces the selection
    {"type", "\b", "", "\x08", true},  // Backspace removes the whole character
    {"key", "backspace", "", "\x08", false},
    {"paste", "789", "789", "\x08", true},
    {"cut", "", "789", "\x08", false},  // nothing selected: nothing to cut
    {"key", "select-all", "789", "\x08", false},
    {"cut", "", "", "\x08", true},  // the context menu's cut types no key either
};

// Any name not listed here, including "backspace", falls through to Backspace.
aihost::Key keyNamed(const std::string& name) {
  if (name == "home") return aihost::Key::Home;
  if (name == "end") return aihost::Key::End;
  if (name == "left") return aihost::Key::Left;
  if (name == "delete") return aihost::Key::Delete;
  if (name == "select-all") return aihost::Key::SelectAll;
  return aihost::Key::Backspace;
}

TEST_F(WindowsTest, LastKeyStringIsTheCharacterOfTheLastTypedKey) {
  buildPanel();
  // Text set by the program leaves the key string empty and logs nothing, because the log is
  // cleared per step.
  probe.field.setText("12");
  EXPECT_EQ(probe.field.lastKeyString(), "");
  for (const KeyStep& step : kKeySteps) {
    const std::string action = step.action;
    probe.log.clear();
    std::string error;
    bool done = false;
    // At most one branch matches. An action not handled here leaves done false and stops the test
    // at the assert.
    if (action == "type") done = windows().type("Fixture", "name field", step.argument, error);
    if (action == "paste") done = windows().paste("Fixture", "name field", step.argument, error);
    if (action == "cut") done = windows().cut("Fixture", "name field", error);
    if (action == "key") done = windows().pressKey("Fixture", "name field", keyNamed(step.argument), error);
    const std::string where = action + " " + aihost::Transcript::oneLine(step.argument);
    ASSERT_TRUE(done) << where << ": " << error;
    EXPECT_EQ(probe.field.text(), step.text) << where;
    EXPECT_EQ(probe.field.lastKeyString(), step.lastKey) << where;
    // No "changed" entry is expected, because the focus never leaves the field during the steps.
    EXPECT_EQ(probe.log, step.changing ? Strings{std::string("field changing: ") + step.text} : Strings{}) << where;
  }
}

TEST_F(WindowsTest, AModalDialogRunsTheQueuedActionsAndOneShotsInsideItsLoop) {
  probe.dialog = ModalDialog("Enter a password", Size(300, 50),
                             ModalDialog::ButtonOptions(HDI_CORE_CALLBACK(Probe, &probe, onDefault),
                                                        HDI_CORE_CALLBACK(Probe, &probe, onCancel)));
  probe.field = TextField(Point(20, 40), "", 260);
  probe.field.setTooltip("answer");
  probe.field.setValueChangedCallback(HDI_CORE_CALLBACK(Probe, &probe, onFieldChanged));
  probe.dialog.addWidget(probe.field);
  // The dialog's frame counts the kit's 45-high button row as well as the 50 requested.
  EXPECT_EQ(probe.dialog.frame().size.height, 50 + 45);  // the kit's button row below the content

  // This fires only when the clock passes one second, which happens inside the modal loop through
  // the second queued action.
  host.clock().callAfter(1.0, [this] { probe.log.push_back("one-shot"); });
  std::string error;
  // The three actions run in queue order inside one showing; an empty window name is how each
  // addresses the dialog. Each action writes into error only on failure.
  windows().queueForDialog("Enter a password", [&] { windows().type("", "answer", "pw", error); });
  windows().queueForDialog("Enter a password", [&] { host.clock().advance(2.0); });
  windows().queueForDialog("Enter a password", [&] { windows().click("", "OK", error); });
  probe.dialog.showModal();
  EXPECT_EQ(error, "");
  // Typing "pw" logs nothing yet, and advance(2.0) fires the one-shot. Clicking OK first ends the
  // field's edit, then runs the default callback.
  EXPECT_EQ(probe.log, (Strings{"one-shot", "field changed: pw", "default, field pw"}));
  EXPECT_FALSE(windows().list()[0].shown);
  EXPECT_TRUE(contains("dialog shown: \"Enter a password\""));
  EXPECT_TRUE(contains("dialog closed: \"Enter a password\""));

  // Cancel by its button, by Escape and by the close box; Enter in the field is the default button.
  probe.log.clear();
  // queueForNextDialog queues an action without naming a dialog; each showing below consumes one
  // of them.
  windows().queueForNextDialog([&] { windows().click("", "Cancel", error); });
  probe.dialog.showModal();
  windows().queueForNextDialog([&] { windows().pressKey("", "answer", aihost::Key::Escape, error); });
  probe.dialog.showModal();
  windows().queueForNextDialog([&] { windows().close("Enter a password", error); });
  probe.dialog.showModal();
  windows().queueForNextDialog([&] { windows().pressKey("", "answer", aihost::Key::Enter, error); });
  probe.dialog.showModal();
  EXPECT_EQ(error, "");
  // Enter in the field runs the default callback before the field's edit-end report, the reverse
  // of the OK-click order above.
  EXPECT_EQ(probe.log, (Strings{"cancel", "cancel", "cancel", "default, field pw", "field changed: pw"}));
  // Each of the four showings consumed its one action, leaving none queued.
  EXPECT_EQ(windows().queuedDialogActions(), 0u);
  EXPECT_TRUE(host.problems().empty());

  // Nothing queued: the host closes it by its close box, which is the cancel button, and notes the problem.
  probe.log.clear();
  // With nothing queued, the host closes the dialog through its close box, which runs the cancel
  // callback and records a problem.
  probe.dialog.showModal();
  EXPECT_EQ(probe.log, Strings{"cancel"});
  EXPECT_EQ(host.problems(), (Strings{"modal dialog \"Enter a password\" was shown with no action queued for it; "
                                      "closed by its close box"}));
}

TEST_F(WindowsTest, DismissEndsTheLoopOnceTheHandlerReturnsAndTheDialogBlocksOtherWindows) {
  buildPanel();
  probe.dialog = ModalDialog("About", Size(300, 100));
  Button close(Point(20, 60), "Close", 80);
  // onDismiss logs after calling dismiss, and "shown" follows it, so the loop ends only once the
  // handler returns.
  close.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onDismiss));
  Button other(Point(120, 60), "Other", 80);
  other.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onButton));
  // The dialog is 300 wide, so a zero-width button at x 310 cannot be clicked.
  Button unseenCancel(Point(310, 0), "", 0);  // beyond the right edge: only the Escape key reaches it
  unseenCancel.setStyle(Button::CancelStyle);
  unseenCancel.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onCancel));
  probe.dialog.addWidget(close);
  probe.dialog.addWidget(other);
  probe.dialog.addWidget(unseenCancel);
  probe.button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onShowDialog));

  std::string blocked;
  std::string error;
  // While the dialog is modal, a click on the panel fails and puts its reason into blocked. The
  // dialog keeps running the next queued action.
  windows().queueForDialog("About", [&] { windows().click("Fixture", "Check", blocked); });
  windows().queueForDialog("About", [&] { windows().click("", "Close", error); });
  // The Close click ends the first showing, so this action stays queued for the next one.
  windows().queueForDialog("About", [&] { windows().click("", "Other", error); });  // for the second showing
  ASSERT_TRUE(windows().click("Fixture", "Go", error)) << error;
  EXPECT_EQ(probe.log, (Strings{"showing", "after dismiss", "shown"}));
  EXPECT_EQ(blocked, "the modal dialog \"About\" is in front of \"Fixture\"");

  // The window's close box ends it without any callback; Escape presses the cancel button.
  probe.log.clear();
  // This is queued behind the leftover "click Other". The second showing logs "button" and then
  // ends through the close box with no callback.
  windows().queueForDialog("About", [&] { windows().close("About", error); });
  probe.dialog.showModal();
  std::string unreachable;
  // "#2" is the third widget added, the unseen cancel button; its empty text shows in the error.
  windows().queueForDialog("About", [&] { windows().click("", "#2", unreachable); });
  // Escape runs the cancel-style button's callback, which only logs. The loop goes on until Close
  // dismisses it.
  windows().queueForDialog("About", [&] { windows().pressKey("", "Other", aihost::Key::Escape, error); });
  windows().queueForDialog("About", [&] { windows().click("", "Close", error); });
  probe.dialog.showModal();
  EXPECT_EQ(probe.log, (Strings{"button", "cancel", "after dismiss"}));
  EXPECT_EQ(unreachable, "widget \"\" lies outside its window");
  EXPECT_EQ(error, "");
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(WindowsTest, EmptyHandlesAndAKitWithoutHostDoNothing) {
  // Default-constructed handles; every call on them below has no effect and every getter returns
  // an empty or zero value.
  Button button;
  TextField field;
  Checkbox checkbox;
  WebView view;
  Panel panel;
  ModalDialog dialog;
  hdi::core::FloatingDialog floating;
  button.setText("x");
  button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onButton));
  button.setOrigin(Point(1, 2));
  button.focus();
  view.loadURL("https://example.test/");
  view.goBack();
  panel.show();
  panel.addWidget(button);
  panel.setFlyout(Flyout());
  // showModal on an empty dialog returns at once, because no dialog action is queued and the host
  // notes no problem.
  dialog.showModal();
  dialog.dismiss();
  floating.show();
  EXPECT_TRUE(button.isEmpty());
  EXPECT_EQ(button.text(), "");
  EXPECT_EQ(button.frame().size.width, 0);
  EXPECT_FALSE(button.enabled());
  EXPECT_EQ(checkbox.state(), 0);
  EXPECT_EQ(field.lastKeyString(), "");
  EXPECT_EQ(view.currentURL(), "");
  EXPECT_FALSE(panel.isShown());
  EXPECT_FALSE(floating.isShown());
  EXPECT_EQ(dialog.title(), "");

  // Without the kit's plug-in object the handles are built but do nothing.
  hdi::core::internal::deletePluginInstance();
  // With the kit's plug-in object deleted, handles are built and non-empty, but no host window is
  // created and calls on them do nothing.
  Panel orphan("Orphan", Size(100, 100), false, false, hdi::core::ImageIDs());
  Button inside(Point(0, 0), "Inside", 50);
  orphan.addWidget(inside);
  orphan.show();
  EXPECT_FALSE(orphan.isEmpty());
  EXPECT_FALSE(orphan.isShown());
  EXPECT_EQ(inside.text(), "");
  EXPECT_TRUE(windows().list().empty());
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(WindowsTest, NoCallbackRunsWhileTheKitHasNoPluginObject) {
  buildPanel();
  hdi::core::internal::deletePluginInstance();  // the objects the callbacks are bound to may be gone now
  std::string error;
  // The host still carries out the typing and the click, but neither reaches a callback.
  ASSERT_TRUE(windows().type("Fixture", "name field", "a", error)) << error;
  ASSERT_TRUE(windows().click("Fixture", "Go", error)) << error;
  EXPECT_EQ(probe.log, Strings{});

  // Recreating the plug-in object reconnects the existing panel's callbacks.
  hdi::core::internal::createPluginInstance(host.pluginRef());
  ASSERT_TRUE(windows().click("Fixture", "Go", error)) << error;
  EXPECT_EQ(probe.log, Strings{"button"});
  probe.panel.destroyPlatformPanel();
}

// Matches the window suite's event proc signature and throws on every event.
void throwingEventProc(int32_t, TCWindowRef, TCWidgetRef, int32_t, void*) {
  throw std::runtime_error("the proc failed");
}

TEST_F(WindowsTest, TheHostSurvivesAPluginThatMisusesTheWindowSuite) {
  buildPanel();
  // The suite is fetched directly so the test can call it in ways the kit never does.
  const TCWindowSuite* suite = hdi::core::internal::suite<TCWindowSuite>(kTCWindowSuite, kTCWindowSuiteVersion);
  ASSERT_NE(suite, nullptr);
  const TCWidgetRef button = probe.button.state()->ref;
  AIErr result = kSPNoError;
  // A call from another thread is refused with kSPBadParameterError and leaves the text unchanged.
  std::thread([&] { result = suite->SetText(button, "Elsewhere"); }).join();
  EXPECT_EQ(result, kSPBadParameterError);
  EXPECT_EQ(probe.button.text(), "Go");

  // This replaces the kit's event proc. The click still succeeds and the host records the
  // exception instead of failing.
  suite->SetEventProc(&throwingEventProc, nullptr);
  std::string error;
  EXPECT_TRUE(windows().click("Fixture", "Go", error)) << error;
  // TearDown fails on any problem mentioning the window suite unless it is listed here.
  expectedProblems = {"TC Window Suite called off the main thread"};
  EXPECT_EQ(host.problems(), (Strings{"TC Window Suite called off the main thread",
                                      "the window event proc threw: the proc failed"}));
}

TEST_F(WindowsTest, DestroyingAWindowTwiceDoesNothingTheSecondTime) {
  buildPanel();
  probe.panel.destroyPlatformPanel();
  // The second destroy finds no host window and does nothing.
  probe.panel.destroyPlatformPanel();
  // The handle stays non-empty after its host window is gone.
  EXPECT_FALSE(probe.panel.isEmpty());
  EXPECT_FALSE(probe.panel.isShown());
  EXPECT_TRUE(windows().list().empty());
  EXPECT_TRUE(contains("panel hidden: \"Fixture\""));
  probe.button.setText("Later");  // the widget went with its window
  EXPECT_EQ(probe.button.text(), "");

  // A dialog destroyed by its own handler ends its loop; showing it afterwards does nothing.
  probe.dialog = ModalDialog("Short", Size(100, 50));
  // The queued action destroys the dialog from inside its own loop, which ends the loop.
  windows().queueForDialog("Short", [this] { probe.dialog.destroyPlatformDialog(); });
  probe.dialog.showModal();
  probe.dialog.destroyPlatformDialog();
  // Showing a destroyed dialog runs no loop, so no queued action and no close-box problem come of
  // it.
  probe.dialog.showModal();
  EXPECT_FALSE(probe.dialog.isEmpty());
  EXPECT_TRUE(contains("dialog closed: \"Short\""));
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(WindowsTest, AHandlerMayDestroyTheWindowItRunsIn) {
  buildPanel();
  probe.button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onDestroyPanel));
  std::string error;
  ASSERT_TRUE(windows().doubleClick("Fixture", "Go", error)) << error;  // no second press on what is gone
  EXPECT_EQ(probe.log, Strings{"destroying"});
  EXPECT_TRUE(windows().list().empty());

  // A field that closes its window as it loses the focus: the click that took the focus lands nowhere.
  probe.log.clear();
  buildPanel();
  // Now the field's edit-end report destroys the panel.
  probe.field.setValueChangedCallback(HDI_CORE_CALLBACK(Probe, &probe, onDestroyPanel));
  ASSERT_TRUE(windows().type("Fixture", "name field", "a", error)) << error;
  // The click first takes the focus from the field, and the callback that runs then destroys the
  // panel. The click itself therefore fails.
  EXPECT_FALSE(windows().click("Fixture", "Check", error));
  EXPECT_EQ(error, "the clicked widget went away when the keyboard focus left a field");
  EXPECT_EQ(probe.log, (Strings{"field changing: a", "destroying"}));
  EXPECT_TRUE(windows().documentHasFocus());
}

TEST_F(WindowsTest, TheFlyoutReportsTheChosenEntryAndShowsNewTextsAfterUpdate) {
  buildPanel();
  Flyout flyout;
  flyout.pushEntry(PopupEntry("first", "First"));
  flyout.pushEntry(PopupEntry("useFreeMode", "Use Free Mode"));
  // An entry built with false as its last argument cannot be chosen, as the failed choice below
  // shows.
  flyout.pushEntry(PopupEntry("off", "Unavailable", nullptr, false));
  flyout.setItemSelectedCallback(HDI_CORE_CALLBACK(Probe, &probe, onFlyout));
  probe.panel.setFlyout(flyout);

  std::string error;
  ASSERT_TRUE(windows().chooseFlyoutEntry("Fixture", "Use Free Mode", error)) << error;
  ASSERT_TRUE(windows().chooseFlyoutEntry("Fixture", "First", error)) << error;
  EXPECT_EQ(probe.log, (Strings{"flyout useFreeMode", "flyout first"}));
  // The selected entry id is readable only inside the callback; afterwards it is empty again.
  EXPECT_EQ(probe.panel.flyout().selectedEntryID(), "");
  EXPECT_FALSE(windows().chooseFlyoutEntry("Fixture", "Unavailable", error));

  // Changing an entry's text in the kit is not sent to the host until update() runs.
  probe.panel.flyout().entries()[1].setText("Use Normal Mode");
  aihost::WindowView panel;
  ASSERT_TRUE(windows().findWindow("Fixture", panel));
  EXPECT_EQ(panel.flyout[1].text, "Use Free Mode");
  probe.panel.flyout().update();
  ASSERT_TRUE(windows().findWindow("Fixture", panel));
  EXPECT_EQ(panel.flyout[1].text, "Use Normal Mode");

  // A hidden panel's flyout cannot be used.
  probe.panel.hide();
  EXPECT_FALSE(windows().chooseFlyoutEntry("Fixture", "Use Normal Mode", error));
  EXPECT_EQ(error, "window \"Fixture\" is not shown");
}

TEST_F(WindowsTest, AResizeHonoursTheMinimumAndRunsTheCallbackAfterTheSizeChanged) {
  // The two true flags let it resize in both directions; "Wide" and "Fixed" below show one flag
  // and neither.
  probe.panel = Panel("Help", Size(600, 800), true, true, hdi::core::ImageIDs());
  probe.panel.setSizeConstraint(Size(336, 200));
  probe.panel.setResizeCallback(HDI_CORE_CALLBACK(Probe, &probe, onResize));
  probe.panel.show();
  std::string error;
  ASSERT_TRUE(windows().resize("Help", 1000, 900, error)) << error;
  // 100x100 is raised to the 336x200 minimum.
  ASSERT_TRUE(windows().resize("Help", 100, 100, error)) << error;
  // 300x150 is also raised to 336x200. The size does not change, so no callback runs.
  ASSERT_TRUE(windows().resize("Help", 300, 150, error)) << error;  // already at the minimum
  // A resize made by the program runs the callback, unlike text the program sets.
  probe.panel.setSize(Size(700, 700));
  EXPECT_EQ(probe.log, (Strings{"resized 1000x900", "resized 336x200", "resized 700x700"}));

  Panel wide("Wide", Size(240, 114), true, false, hdi::core::ImageIDs());
  Panel fixed("Fixed", Size(240, 114), false, false, hdi::core::ImageIDs());
  wide.show();
  fixed.show();
  ASSERT_TRUE(windows().resize("Wide", 400, 400, error)) << error;
  EXPECT_EQ(wide.frame().size.width, 400);
  EXPECT_EQ(wide.frame().size.height, 114);
  EXPECT_FALSE(windows().resize("Fixed", 400, 400, error));
}

TEST_F(WindowsTest, AWebViewKeepsAHistoryLikeABrowser) {
  probe.panel = Panel("Help", Size(600, 800), true, true, hdi::core::ImageIDs());
  WebView view(Rect(0, 0, 500, 470));
  view.setTooltip("page");
  probe.panel.addWidget(view);
  // The transcript is cleared so the expected list starts with this panel's showing.
  host.transcript().clear();
  probe.panel.show();
  view.goBack();
  // With no page loaded, back and reload do nothing and write no line.
  view.reload();
  EXPECT_EQ(view.currentURL(), "");
  view.loadURL("https://maker.test/a/");
  view.loadURL("https://maker.test/b/");
  view.goBack();
  view.goBack();  // no earlier page
  EXPECT_EQ(view.currentURL(), "https://maker.test/a/");
  view.goForward();
  view.goForward();  // no later page
  EXPECT_EQ(view.currentURL(), "https://maker.test/b/");
  view.goBack();
  std::string error;
  ASSERT_TRUE(windows().followLink("Help", "page", "https://maker.test/c/", error)) << error;
  // Following a link from a, with b ahead in the history, drops b, so this goForward does nothing.
  view.goForward();  // the page after a followed link is gone
  EXPECT_EQ(view.currentURL(), "https://maker.test/c/");
  view.goBack();
  view.reload();
  EXPECT_EQ(view.currentURL(), "https://maker.test/a/");
  // Steps that found no earlier or later page wrote no line.
  EXPECT_EQ(host.transcript().lines(),
            (Strings{"panel shown: \"Help\"", "web view in \"Help\": load \"https://maker.test/a/\"",
                     "web view in \"Help\": load \"https://maker.test/b/\"",
                     "web view in \"Help\": back to \"https://maker.test/a/\"",
                     "web view in \"Help\": forward to \"https://maker.test/b/\"",
                     "web view in \"Help\": back to \"https://maker.test/a/\"",
                     "web view in \"Help\": follow link to \"https://maker.test/c/\"",
                     "web view in \"Help\": back to \"https://maker.test/a/\"",
                     "web view in \"Help\": reload \"https://maker.test/a/\""}));
}

TEST_F(WindowsTest, AUserCannotReachWhatIsDisabledHiddenOrOffTheWindow) {
  buildPanel();
  Button disabled(Point(10, 130), "Disabled", 80);
  disabled.setEnabled(false);
  Button hidden(Point(100, 130), "Hidden", 80);
  hidden.setVisible(false);
  Button unseen(Point(310, 0), "", 0);
  unseen.setTooltip("unseen");
  Button outside(Point(400, 10), "Outside", 80);
  for (const Button& button : {disabled, hidden, unseen, outside}) probe.panel.addWidget(button);
  Panel closed("Closed", Size(100, 100), false, false, hdi::core::ImageIDs());
  Button inClosed(Point(0, 0), "In closed", 80);
  closed.addWidget(inClosed);
  // Disabling the other field makes it refuse typing as well as clicks.
  probe.other.setEnabled(false);

  const struct {
    const char* window;
    const char* widget;
    const char* error;
  } cases[] = {
      {"Fixture", "Disabled", "widget \"Disabled\" is disabled"},
      {"Fixture", "Hidden", "widget \"Hidden\" is hidden"},
      {"Fixture", "unseen", "widget \"unseen\" lies outside its window"},
      {"Fixture", "Outside", "widget \"Outside\" lies outside its window"},
      {"Closed", "In closed", "window \"Closed\" is not shown"},
      {"Fixture", "Nothing", "no widget \"Nothing\" in \"Fixture\""},
      {"Nowhere", "Go", "no window \"Nowhere\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(windows().click(c.window, c.widget, error)) << c.widget;
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  EXPECT_FALSE(windows().type("Fixture", "other field", "x", error));
  EXPECT_EQ(error, "widget \"other field\" is disabled");
  // Typing into a button fails; the error from this call is not checked.
  EXPECT_FALSE(windows().type("Fixture", "Go", "x", error));
  // None of the refused actions ran a callback.
  EXPECT_EQ(probe.log, Strings{});
}

TEST_F(WindowsTest, AThrowingCallbackStopsInTheKit) {
  buildPanel();
  probe.button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onThrow));
  std::string error;
  // The kit catches the exception, the click still counts as done, the next widget still works and
  // the host records nothing.
  EXPECT_TRUE(windows().click("Fixture", "Go", error));
  EXPECT_TRUE(windows().click("Fixture", "Check", error));
  EXPECT_EQ(probe.log, (Strings{"throwing", "checkbox 1"}));
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(WindowsTest, TheHostHoldsWhatTheKitSet) {
  buildPanel();
  // This sits in the panel's sixth slot after buildPanel's five, hence the "#5" below.
  Button image(Rect(6, 8, 30, 16), hdi::core::ImageWithRolloverIDs(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
  image.setTooltip("switch");
  image.setStyle(Button::DefaultStyle);
  probe.panel.addWidget(image);
  // Image IDs set after the button joined the panel replace the first set on the host side.
  image.setImageIDs(hdi::core::ImageWithRolloverIDs(24000, 24002, 24001, 0, 0, 24005, 24007, 24006, 0, 0));
  probe.field.setAlignment(TextField::CenterAlignment);
  probe.button.setOrigin(Point(5, 6));
  probe.button.setWidth(40);

  const aihost::WidgetView switchView = widget("Fixture", "switch");
  EXPECT_EQ(switchView.kind, aihost::WidgetKind::ImageButton);
  EXPECT_EQ(switchView.images, (aihost::ImageSet{24000, 24002, 24001, 0, 0, 24005, 24007, 24006, 0, 0}));
  EXPECT_EQ(image.style(), Button::DefaultStyle);
  EXPECT_EQ(probe.field.alignment(), TextField::CenterAlignment);
  // The host holds the center alignment as 20.
  EXPECT_EQ(widget("Fixture", "name field").alignment, 20);
  const Rect moved = probe.button.frame();
  EXPECT_EQ(moved.origin.x, 5);
  EXPECT_EQ(moved.origin.y, 6);
  EXPECT_EQ(moved.size.width, 40);
  // setWidth changes only the width; the height stays the kit's fixed button height.
  EXPECT_EQ(moved.size.height, hdi::core::kTextButtonHeight);
  EXPECT_EQ(probe.field.frame().size.height, hdi::core::kTextFieldHeight);
  EXPECT_EQ(probe.label.frame().size.height, hdi::core::kTextLabelHeight);
  EXPECT_EQ(probe.checkbox.frame().size.height, hdi::core::kCheckboxHeight);
  EXPECT_EQ(probe.panel.title(), "Fixture");
  EXPECT_EQ(widget("Fixture", "#5").tooltip, "switch");
}

}  // namespace
}  // namespace typecove_test
