// The built module's resources, read from its file the way the host's loader reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ExpectedImages.h"
#include "TCResources.h"
#include "aihost/ModuleResources.h"

namespace {

class BuiltModuleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(aihost::readModuleResources(TYPECOVE_MODULE_PATH, blob_, error)) << error;
  }
  std::vector<uint8_t> blob_;
};

TEST_F(BuiltModuleResources, PropertyListDescribesThePlugin) {
  const uint8_t* pipl = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(TCFindResource(blob_.data(), blob_.size(), kTCResourceTypePiPL, kTCPiPLResourceID, &pipl, &size));
  char kind[4];
  uint32_t version = 0;
  const char* entry = nullptr;
  const char* name = nullptr;
  ASSERT_TRUE(TCPiPLCode(pipl, size, kTCPiPLKeyKind, kind));
  ASSERT_TRUE(TCPiPLInt(pipl, size, kTCPiPLKeyInterfaceVersion, &version));
  ASSERT_TRUE(TCPiPLString(pipl, size, kTCPiPLKeyEntryPoint, &entry));
  ASSERT_TRUE(TCPiPLString(pipl, size, kTCPiPLKeyName, &name));
  EXPECT_EQ("SPEA", std::string(kind, 4));
  EXPECT_EQ(2u, version);
  EXPECT_STREQ("PluginMain", entry);
  EXPECT_STREQ("Typecove", name);
}

TEST_F(BuiltModuleResources, EveryImageIsAPngOfItsSize) {
  for (const typecove_test::ExpectedImage& image : typecove_test::kExpectedImages) {
    SCOPED_TRACE("image " + std::to_string(image.id));
    const uint8_t* png = nullptr;
    uint32_t size = 0, width = 0, height = 0;
    ASSERT_TRUE(TCFindResource(blob_.data(), blob_.size(), kTCResourceTypePNG, image.id, &png, &size));
    ASSERT_TRUE(typecove_test::pngSize(png, size, width, height));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
  }
}

}  // namespace
