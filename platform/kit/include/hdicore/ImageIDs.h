// Image sets: PNG resources of type "PNGI" by number, 0 for none. Ten places in two groups of five
// (100, 150, 200, 300, 400 %): the light variant, then the dark one.
#pragma once

#include <array>
#include <cstdint>

namespace hdi {
namespace core {

typedef uint16_t ImageID;

class ImageIDs {
 public:
  ImageIDs() { ids_.fill(0); }
  // 100, 150 and 200 % of the light variant, then of the dark variant.
  ImageIDs(ImageID light1x, ImageID light15x, ImageID light2x, ImageID dark1x, ImageID dark15x, ImageID dark2x) {
    ids_ = {{light1x, light15x, light2x, 0, 0, dark1x, dark15x, dark2x, 0, 0}};
  }
  ImageIDs(ImageID l1, ImageID l15, ImageID l2, ImageID l3, ImageID l4, ImageID d1, ImageID d15, ImageID d2,
           ImageID d3, ImageID d4) {
    ids_ = {{l1, l15, l2, l3, l4, d1, d15, d2, d3, d4}};
  }
  const std::array<ImageID, 10>& ids() const { return ids_; }
  bool operator==(const ImageIDs& other) const { return ids_ == other.ids_; }

 private:
  std::array<ImageID, 10> ids_;
};

// The same ten places; the host shows the second group for the rollover and dark states.
class ImageWithRolloverIDs : public ImageIDs {
 public:
  using ImageIDs::ImageIDs;
};

}  // namespace core
}  // namespace hdi
