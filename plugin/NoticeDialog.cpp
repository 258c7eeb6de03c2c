// The start-up notices: queued while the host starts, then shown together in one modeless dialog.
#include <string>
#include <vector>

#include "Globals.h"
#include "Preferences.h"
#include "ProductInfo.h"
#include "hdicore/Alert.h"
#include "hdicore/Geometry.h"

namespace nv {

namespace {

const double kDialogWidth = 330;
const double kDialogInitialHeight = 192;
const double kMargin = 20;
const double kTextHeight = 120;
const double kButtonGap = 30;
const double kButtonWidth = 80;

// The messages in posting order, a blank line between two.
std::string joinedNotices(const std::vector<std::string>& messages) {
  std::string text;
  for (const std::string& message : messages) {
    if (&message != &messages.front()) text += "\n\n";
    text += message;
  }
  return text;
}

}  // namespace

void nvBasePrefs::buildNoticeDialog() {
  using namespace hdi::core;
  noticeDialog = FloatingDialog(tcove::product::kName, Size(kDialogWidth, kDialogInitialHeight));

  noticeText = TextView(Rect(kMargin, kMargin, kDialogWidth - 2 * kMargin, kTextHeight),
                        joinedNotices(gGlobals.queuedMessages), true);
  noticeDialog.addWidget(noticeText);

  // The button's right edge lines up with the text's.
  const double textBottom = noticeText.frame().bottom();
  Button ok(Point(kDialogWidth - kMargin - kButtonWidth, textBottom + kButtonGap), "OK", kButtonWidth);
  ok.setStyle(Button::DefaultStyle);
  ok.setClickCallback(HDI_CORE_CALLBACK(nv::nvBasePrefs, this, onNoticeOK));
  noticeDialog.addWidget(ok);

  noticeDialog.setSize(Size(kDialogWidth, ok.frame().bottom() + kMargin));
}

void nvBasePrefs::onFlushNotices() {
  std::vector<std::string>& queued = gGlobals.queuedMessages;
  if (!queued.empty()) {
    if (noticeDialog.isEmpty()) {
      // Due before the host reported its start, so there is no dialog yet: the notices still reach
      // the user.
      hdi::core::alert(joinedNotices(queued));
    } else {
      noticeText.setText(joinedNotices(queued));
      noticeDialog.show();
    }
    queued.clear();
  }
  gGlobals.startupDone = true;
}

void nvBasePrefs::onNoticeOK() { noticeDialog.hide(); }

}  // namespace nv
