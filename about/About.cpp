#include "About.h"

namespace nv {

About::About() = default;

void About::installMenu() {}

void About::buildWindows() {}

}  // namespace nv
