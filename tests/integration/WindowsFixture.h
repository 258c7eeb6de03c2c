// A host with the kit attached to it (no plug-in loaded), and a probe whose callbacks write what they
// see into a log, for the window and widget tests.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostFixturePlugin.h"
#include "HostSuites.h"
#include "PluginState.h"
#include "TempFolder.h"
#include "aihost/Host.h"
#include "aihost/SuiteRegistry.h"
#include "aihost/Transcript.h"
#include "aihost/Windows.h"
#include "hdicore/Windows.h"

namespace typecove_test {

class Probe {
 public:
  std::vector<std::string> log;

  hdi::core::Panel panel;
  hdi::core::TextField field;
  hdi::core::TextField other;
  hdi::core::Checkbox checkbox;
  hdi::core::Button button;
  hdi::core::Label label;
  hdi::core::ModalDialog dialog;

  void onFieldChanged() { log.push_back("field changed: " + field.text()); }
  void onFieldChanging() { log.push_back("field changing: " + field.text()); }
  void onOtherChanged() { log.push_back("other changed: " + other.text()); }
  void onButton() { log.push_back("button"); }
  void onButtonSecond() { log.push_back("button second"); }
  void onLabel() { log.push_back("label"); }
  void onCheckbox() { log.push_back("checkbox " + std::to_string(checkbox.state())); }
  void onDefault() { log.push_back("default, field " + field.text()); }
  void onCancel() { log.push_back("cancel"); }
  void onDismiss() {
    dialog.dismiss();
    log.push_back("after dismiss");
  }
  void onShowDialog() {
    log.push_back("showing");
    dialog.showModal();
    log.push_back("shown");
  }
  void onFlyout() { log.push_back("flyout " + panel.flyout().selectedEntryID()); }
  void onResize() {
    const hdi::core::Rect frame = panel.frame();
    log.push_back("resized " + std::to_string(int(frame.size.width)) + "x" + std::to_string(int(frame.size.height)));
  }
  // Destroys the panel and drops the last handle on it, from inside one of its own widgets' callbacks.
  void onDestroyPanel() {
    log.push_back("destroying");
    panel.destroyPlatformPanel();
    panel = hdi::core::Panel();
  }
  void onThrow() {
    log.push_back("throwing");
    throw std::runtime_error("a callback failed");
  }
};

// A running host and the kit's plug-in object talking to it, as between the plug-in's startup and
// shutdown.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin.loadInto(host);
    host.start();
    hdi::core::internal::setBasicSuite(host.suites().basicSuite());
    hdi::core::internal::createPluginInstance(host.pluginRef());
  }
  void TearDown() override {
    probe = Probe();  // the kit's objects go while the kit holds its suites, and their host windows with them
    EXPECT_TRUE(windows().list().empty());
    hdi::core::internal::deletePluginInstance();
    hdi::core::internal::setBasicSuite(nullptr);
    host.quit();
    for (const std::string& problem : host.problems()) {
      if (std::find(expectedProblems.begin(), expectedProblems.end(), problem) != expectedProblems.end()) continue;
      EXPECT_EQ(problem.find(kTCWindowSuite), std::string::npos) << problem;
    }
  }

  aihost::Windows& windows() { return host.windows(); }

  aihost::WidgetView widget(const std::string& window, const std::string& selector) {
    aihost::WidgetView view;
    std::string error;
    EXPECT_TRUE(windows().findWidget(window, selector, view, error)) << error;
    return view;
  }

  // A shown panel "Fixture" 300 x 200 holding the probe's field, other field, button, check box and
  // a label tied to the field.
  void buildPanel() {
    using namespace hdi::core;
    probe.panel = Panel("Fixture", Size(300, 200), false, false, ImageIDs());
    probe.field = TextField(Point(70, 10), "", 100);
    probe.field.setTooltip("name field");
    probe.field.setValueChangedCallback(HDI_CORE_CALLBACK(Probe, &probe, onFieldChanged));
    probe.field.setValueChangingCallback(HDI_CORE_CALLBACK(Probe, &probe, onFieldChanging));
    probe.other = TextField(Point(70, 40), "", 100);
    probe.other.setTooltip("other field");
    probe.other.setValueChangedCallback(HDI_CORE_CALLBACK(Probe, &probe, onOtherChanged));
    probe.button = Button(Point(10, 70), "Go", 80);
    probe.button.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onButton));
    probe.button.setSecondClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onButtonSecond));
    probe.checkbox = Checkbox(Point(10, 100), "Check", 120);
    probe.checkbox.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onCheckbox));
    probe.label = Label(Point(10, 12), "Name:", 55);
    probe.label.setClickCallback(HDI_CORE_CALLBACK(Probe, &probe, onLabel));
    probe.label.associateTextField(probe.field);
    for (const Widget& widget : std::vector<Widget>{probe.field, probe.other, probe.button, probe.checkbox, probe.label})
      probe.panel.addWidget(widget);
    probe.panel.show();
  }

  bool contains(const std::string& line) {
    for (const std::string& written : host.transcript().lines())
      if (written == line) return true;
    return false;
  }

  // Window suite problems that a test provokes on purpose.
  std::vector<std::string> expectedProblems;
  TempFolder home;
  aihost::Host host{hostOptions(home)};
  HostFixturePlugin plugin;
  Probe probe;
};

}  // namespace typecove_test
