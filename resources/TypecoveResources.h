// The module's resource table (property list and PNG images, TCResources.h layout), embedded in the
// ".tcrsrc" section. The kit serves images from it; in-process tests read it directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tcove {
namespace resources {

__attribute__((visibility("hidden"))) const uint8_t* typecoveResourceBlob();
__attribute__((visibility("hidden"))) size_t typecoveResourceBlobSize();

}  // namespace resources
}  // namespace tcove
