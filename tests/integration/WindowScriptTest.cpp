// The windows area's script commands: what `window` prints, and a dialog driven from a script.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "aihost/ScriptRunner.h"
#include "aihost/Transcript.h"

namespace typecove_test {
namespace {

using Strings = std::vector<std::string>;

// Each test feeds script text to a ScriptRunner bound to the fixture's host, then compares the
// transcript lines that the script wrote.
class WindowScriptTest : public WindowsTest {
 protected:
  // Runs the script; returns the transcript lines it wrote.
  Strings run(const std::string& script, int expectedResult = 0) {
    // The line count is taken first so that only this run's lines are returned. In the test that
    // calls run five times, each call yields just its one error line and none from the earlier
    // runs.
    const size_t before = host.transcript().lines().size();
    std::istringstream in(script);
    // A script whose lines all succeed returns 0. The tests pass 1 where a line is expected to
    // fail and stop the script.
    EXPECT_EQ(runner.run(in), expectedResult);
    const Strings& lines = host.transcript().lines();
    return Strings(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
  }

  // The panel, whose "Go" button opens the modal dialog "Question" with OK and Cancel.
  void buildPanelWithQuestion() {
    buildPanel();
    // The content height of 60 becomes a 200x105 window, because the kit adds 45 for its OK/Cancel
    // row (60 + 45).
    probe.dialog = hdi::core::ModalDialog(
        "Question", hdi::core::Size(200, 60),
        hdi::core::ModalDialog::ButtonOptions(HDI_CORE_CALLBACK(Probe, &probe, onDefault),
                                              HDI_CORE_CALLBACK(Probe, &probe, onCancel)));
    // This replaces the onButton callback set by buildPanel, so "click Go" shows the dialog
    // modally instead of logging "button".
    probe.button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onShowDialog));
  }

  aihost::ScriptRunner runner{host};
};

TEST_F(WindowScriptTest, WindowPrintsEveryWidgetInOrder) {
  buildPanel();
  probe.field.setText("ab");
  probe.field.focus();
  probe.other.setEnabled(false);
  probe.checkbox.setChecked(true);
  // "window" prints the window header, then one line per widget numbered in the order buildPanel
  // added them (field, other, button, checkbox, label). The last line comes from "windows".
  EXPECT_EQ(run("window \"Fixture\"\nwindows\n"),
            (Strings{"window \"Fixture\" panel 300x200 shown",
                     "  #0 text-field 70,10,100,22 \"ab\" tooltip \"name field\" enabled visible align left focused",
                     "  #1 text-field 70,40,100,22 \"\" tooltip \"other field\" disabled visible align left",
                     "  #2 text-button 10,70,80,21 \"Go\" enabled visible style 30",
                     "  #3 checkbox 10,100,120,18 \"Check\" enabled visible checked",
                     "  #4 text-label 10,12,55,16 \"Name:\" enabled visible",
                     "window \"Fixture\" panel 300x200 shown"}));
}

TEST_F(WindowScriptTest, QueuedCommandsRunInsideTheDialogThatTheNextCommandOpens) {
  buildPanelWithQuestion();
  // Both in-dialog lines wait in the queue until "click Go" opens "Question", then run inside its
  // loop in order. The escaped quote reaches the field as a real quote.
  const Strings lines = run(
      "type \"name field\" \"x\\\"y\"\n"
      "in-dialog \"Question\" window \"Question\"\n"
      "in-dialog \"Question\" click OK\n"
      "click Go\n");
  EXPECT_EQ(lines, (Strings{"dialog shown: \"Question\"", "window \"Question\" modal-dialog 200x105 shown",
                            "  #0 default-button 10,72,80,21 \"OK\" enabled visible style 20",
                            "  #1 cancel-button 100,72,80,21 \"Cancel\" enabled visible style 10",
                            "dialog closed: \"Question\""}));
  // Each typed character logs "changing". Clicking Go moves the focus, which logs "changed" before
  // the button's callback shows the dialog. OK then runs the default callback while the field
  // still reads x"y.
  EXPECT_EQ(probe.log, (Strings{"field changing: x", "field changing: x\"", "field changing: x\"y",
                                "field changed: x\"y", "showing", "default, field x\"y", "shown"}));
  EXPECT_TRUE(host.problems().empty());
}

TEST_F(WindowScriptTest, AFailedQueuedCommandFailsTheLineThatOpenedTheDialog) {
  buildPanelWithQuestion();
  // "click Nowhere" fails inside the dialog. The failure is charged to the "click Go" line, the
  // script ends with result 1, and "echo not reached" never runs.
  const Strings lines = run(
      "in-dialog \"Question\" click Nowhere\n"
      "in-dialog \"Question\" click OK\n"
      "click Go\n"
      "echo not reached\n",
      1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "error: line 3: a command queued for a dialog failed");
}

TEST_F(WindowScriptTest, AFailedActionStopsTheScriptWithItsReason) {
  buildPanel();
  probe.button.setEnabled(false);
  // Each call is a separate run, so each expected vector holds only that script's single error
  // line.
  EXPECT_EQ(run("click \"Go\" in \"Fixture\"\n", 1), (Strings{"error: line 1: widget \"Go\" is disabled"}));
  EXPECT_EQ(run("resize \"Fixture\" 10 x\n", 1), (Strings{"error: line 1: not a size: x"}));
  EXPECT_EQ(run("resize \"Fixture\" nan 10\n", 1), (Strings{"error: line 1: not a size: nan"}));
  EXPECT_EQ(run("cut Check\n", 1), (Strings{"error: line 1: widget \"Check\" takes no typing"}));
  EXPECT_EQ(run("key \"name field\" tab\n", 1), (Strings{"error: line 1: unknown key: tab"}));
}

}  // namespace
}  // namespace typecove_test
