// The built module carries the resource table the plug-in embeds, where the host's loader reads it. What
// the table holds (property list, images) is tested on the table itself by the unit tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TypecoveResources.h"
#include "aihost/ModuleResources.h"

TEST(BuiltModuleResources, AreTheTableThePluginEmbeds) {
  std::vector<uint8_t> blob;
  std::string error;
  ASSERT_TRUE(aihost::readModuleResources(TYPECOVE_MODULE_PATH, blob, error)) << error;
  const uint8_t* embedded = tcove::resources::typecoveResourceBlob();
  EXPECT_EQ(blob, std::vector<uint8_t>(embedded, embedded + tcove::resources::typecoveResourceBlobSize()));
}
