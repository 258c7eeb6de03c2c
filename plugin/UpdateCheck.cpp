// The check for a newer version. (Least bodies until the update check is built.)
#include "Preferences.h"

namespace nv {

void nvBasePrefs::onAutoCheckTimer() {}
void nvBasePrefs::scheduleNextCheck() {}
void nvBasePrefs::checkForUpdate(bool) {}
void nvBasePrefs::onVersionReply() {}
void nvBasePrefs::onVersionError() {}
void nvBasePrefs::onDownloadReply() {}
void nvBasePrefs::onDownloadError() {}

}  // namespace nv
