// The update dialog: the check's message, automatic checks on or off with their interval, "Not Now" and
// "Get Update".
#include <cmath>
#include <cstdint>
#include <string>

#include "IntegerRange.h"
#include "Notices.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "hdicore/Illustrator.h"

namespace nv {

namespace {

using tcove::product::kName;

const int32_t kRecommendedInterval = 30;
const unsigned char kBackspaceCharacter = 8;
const unsigned char kDeleteCharacter = 127;
// The first byte of the UTF-8 form of U+F000 to U+FFFF.
const unsigned char kPrivateUseLead = 239;

// The days as a whole number, cut toward zero; beyond the 32-bit range it is held at the nearest end
// (scheduling then clamps it), and not-a-number counts as no number.
int32_t wholeDays(double days) { return std::isnan(days) ? kRecommendedInterval : int32FromNumber(days); }

std::string recommendation() {
  return "Update checks to this version of " + std::string(kName) + " are recommended at least every 30 days.";
}

bool passesFilter(const std::string& key) {
  // A change made before any key was typed (Delete or the context menu in a fresh field) is let
  // through: the buttons read whatever text it leaves safely.
  if (key.empty()) return true;
  const unsigned char first = static_cast<unsigned char>(key[0]);
  return (first >= '0' && first <= '9') || first == kBackspaceCharacter || first == kDeleteCharacter ||
         first == kPrivateUseLead;
}

// True when after is before with one run of bytes taken out: what Backspace, Delete and cut do. Such a
// change adds nothing, so it passes whatever key was typed before it.
bool onlyRemoves(const std::string& before, const std::string& after) {
  if (after.size() >= before.size()) return false;
  size_t kept = 0;
  while (kept < after.size() && after[kept] == before[kept]) ++kept;
  return before.compare(before.size() - (after.size() - kept), std::string::npos, after, kept) == 0;
}

}  // namespace

void nvBasePrefs::buildUpdateDialog() {
  updateDialog = hdi::core::ModalDialog(std::string("Update ") + kName, hdi::core::Size(320, 200));

  updateLabel = hdi::core::Label(hdi::core::Point(20, 20), std::string("An update to ") + kName + " plugin is available.",
                                 270);
  updateLabel.setSize(hdi::core::Size(270, 96));
  updateDialog.addWidget(updateLabel);

  autoCheckBox = hdi::core::Checkbox(hdi::core::Point(20, 132), "Check for updates every", 165);
  autoCheckBox.setChecked(autoCheck);
  autoCheckBox.setClickCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onAutoCheckToggled));
  updateDialog.addWidget(autoCheckBox);

  daysText = std::to_string(checkIntervalDays);
  daysField = hdi::core::TextField(hdi::core::Point(184, 130), daysText, 40);
  daysField.setAlignment(hdi::core::TextField::CenterAlignment);
  daysField.setEnabled(autoCheck);
  daysField.setValueChangedCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onDaysFieldChanged));
  daysField.setValueChangingCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onDaysFieldChanging));
  updateDialog.addWidget(daysField);

  const hdi::core::Label daysLabel(hdi::core::Point(daysField.frame().right() + 4, 132), "days", 36);
  updateDialog.addWidget(daysLabel);

  hdi::core::Button notNow(hdi::core::Point(20, 164), "Not Now", 135);
  notNow.setStyle(hdi::core::Button::CancelStyle);
  notNow.setClickCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onNotNow));
  updateDialog.addWidget(notNow);

  hdi::core::Button getUpdate(hdi::core::Point(165, 164), "Get Update", 135);
  getUpdate.setStyle(hdi::core::Button::DefaultStyle);
  getUpdate.setClickCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onGetUpdate));
  updateDialog.addWidget(getUpdate);
}

void nvBasePrefs::onAutoCheckToggled() {
  autoCheck = autoCheckBox.state() == hdi::core::Checkbox::Checked;
  daysField.setEnabled(autoCheck);
  if (autoCheck) {
    daysField.focus();
    return;
  }
  daysField.unfocus();
  postMessage("Are you sure you want to disable this? " + recommendation());
}

void nvBasePrefs::takeDialogSettings() {
  int32_t interval = kRecommendedInterval;
  double days = 0;
  if (stringToDouble(daysField.text(), days)) {
    if (days > kRecommendedInterval) postMessage(recommendation());
    interval = wholeDays(days);
  }
  checkIntervalDays = interval;
  scheduleNextCheck();
  autoCheck = autoCheckBox.state() == hdi::core::Checkbox::Checked;
}

void nvBasePrefs::onNotNow() {
  takeDialogSettings();
  writePrefs();
  savePrefs();
  updateDialog.dismiss();
}

void nvBasePrefs::onGetUpdate() {
  // Read at the click, before the dialog goes.
  const bool beta = (hdi::core::Illustrator::instance()->modifierKeys() & hdi::core::AltModifierKey) != 0;
  takeDialogSettings();
  updateDialog.dismiss();
  savePrefs();
  startDownload(beta);
}

void nvBasePrefs::onDaysFieldChanging() {
  const std::string text = daysField.text();
  if (passesFilter(daysField.lastKeyString()) || onlyRemoves(daysText, text)) {
    daysText = text;
  } else {
    daysField.setText(daysText);
  }
}

void nvBasePrefs::onDaysFieldChanged() { daysField.unfocus(); }

}  // namespace nv
