// The kit's one-button message alert.
#pragma once

#include <string>

namespace hdi {
namespace core {

// Shows text in a modal message box whose only button carries the kit's text; returns when dismissed.
void alert(const std::string& text);

}  // namespace core
}  // namespace hdi
