// The update dialog. (Least bodies until the update dialog is built.)
#include "Preferences.h"

namespace nv {

void nvBasePrefs::buildUpdateDialog() {}
void nvBasePrefs::onAutoCheckToggled() {}
void nvBasePrefs::onNotNow() {}
void nvBasePrefs::onGetUpdate() {}
void nvBasePrefs::onDaysFieldChanging() {}
void nvBasePrefs::onDaysFieldChanged() {}

}  // namespace nv
