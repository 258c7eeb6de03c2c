// Every image id the plug-in names, with its pixel size, and the size a PNG file declares.
#pragma once

#include <cstdint>
#include <cstring>

namespace typecove_test {

struct ExpectedImage {
  uint32_t id;
  uint32_t width;
  uint32_t height;
};

const ExpectedImage kExpectedImages[] = {
    // panel icon, light and dark: 100 % and 200 %
    {16700, 23, 23}, {16701, 46, 46}, {16704, 23, 23}, {16705, 46, 46},
    // automatic-archiving switch, off then on: 100, 150, 200, 300, 400 % light, then dark
    {24000, 30, 16}, {24002, 45, 24}, {24001, 60, 32}, {24003, 90, 48}, {24004, 120, 64},
    {24005, 30, 16}, {24007, 45, 24}, {24006, 60, 32}, {24008, 90, 48}, {24009, 120, 64},
    {24010, 30, 16}, {24012, 45, 24}, {24011, 60, 32}, {24013, 90, 48}, {24014, 120, 64},
    {24015, 30, 16}, {24017, 45, 24}, {24016, 60, 32}, {24018, 90, 48}, {24019, 120, 64},
    // archived indicator: 100, 150, 200 % light, then dark
    {25000, 23, 22}, {25002, 35, 32}, {25001, 46, 43}, {25005, 23, 22}, {25007, 35, 32}, {25006, 46, 43},
    // About logo
    {16500, 300, 104},
    // help panel icon: 100, 150, 200 % light, then dark
    {20000, 24, 24}, {20002, 35, 35}, {20001, 46, 46}, {20005, 24, 24}, {20007, 35, 35}, {20006, 46, 46},
};

// Reads the width and height from a PNG's signature and IHDR chunk; false when data is not a PNG.
inline bool pngSize(const uint8_t* data, uint32_t size, uint32_t& width, uint32_t& height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  auto readBE32 = [](const uint8_t* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  };
  width = readBE32(data + 16);
  height = readBE32(data + 20);
  return true;
}

}  // namespace typecove_test
