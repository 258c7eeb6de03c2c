// The embedded resource table: every image the plug-in names, the property list, and the parser's
// refusal of damaged tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ExpectedImages.h"
#include "TCResources.h"
#include "TypecoveResources.h"

namespace {

using tcove::resources::typecoveResourceBlob;
using tcove::resources::typecoveResourceBlobSize;

// Stores value little-endian in the four bytes starting at at, low byte first: 0xFFFFFFFE becomes
// FE FF FF FF. The caller must keep at + 3 inside the vector, as every call below does.
void writeLE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Copies the embedded table, so the damage tests can overwrite its bytes without touching the blob
// the other tests read.
std::vector<uint8_t> embeddedTable() {
  return std::vector<uint8_t>(typecoveResourceBlob(), typecoveResourceBlob() + typecoveResourceBlobSize());
}

// Returns an empty vector when the table has no property-list resource, which each test that uses
// it asserts against before reading.
std::vector<uint8_t> embeddedPropertyList() {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!TCFindResource(typecoveResourceBlob(), typecoveResourceBlobSize(), kTCResourceTypePiPL, kTCPiPLResourceID,
                      &data, &size))
    return {};
  return std::vector<uint8_t>(data, data + size);
}

TEST(Resources, EveryImageIsAPngOfItsSize) {
  for (const typecove_test::ExpectedImage& image : typecove_test::kExpectedImages) {
    // Names the failing id in any assertion message from this iteration, since one loop checks
    // every image.
    SCOPED_TRACE("image " + std::to_string(image.id));
    const uint8_t* png = nullptr;
    uint32_t size = 0, width = 0, height = 0;
    ASSERT_TRUE(TCFindResource(typecoveResourceBlob(), typecoveResourceBlobSize(), kTCResourceTypePNG, image.id,
                               &png, &size));
    ASSERT_TRUE(typecove_test::pngSize(png, size, width, height));
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
  }
}

TEST(Resources, LookupMatchesTypeAndNumber) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  const uint8_t* blob = typecoveResourceBlob();
  size_t blobSize = typecoveResourceBlobSize();
  EXPECT_TRUE(TCResourceTableIsValid(blob, blobSize));
  // A lookup must match type and number together: id 0 is absent as a PNG, the property list's
  // number is absent under the PNG type, and 16700 is absent under the property-list type.
  EXPECT_FALSE(TCFindResource(blob, blobSize, kTCResourceTypePNG, 0, &data, &size));
  EXPECT_FALSE(TCFindResource(blob, blobSize, kTCResourceTypePNG, kTCPiPLResourceID, &data, &size));
  EXPECT_FALSE(TCFindResource(blob, blobSize, kTCResourceTypePiPL, 16700, &data, &size));
}

TEST(Resources, PropertyListDescribesThePlugin) {
  std::vector<uint8_t> pipl = embeddedPropertyList();
  ASSERT_FALSE(pipl.empty());
  char kind[4];
  uint32_t version = 0;
  const char* entry = nullptr;
  const char* name = nullptr;
  // The kind is four characters without a terminator, so it is compared as a four-byte string.
  ASSERT_TRUE(TCPiPLCode(pipl.data(), pipl.size(), kTCPiPLKeyKind, kind));
  EXPECT_EQ("SPEA", std::string(kind, 4));
  ASSERT_TRUE(TCPiPLInt(pipl.data(), pipl.size(), kTCPiPLKeyInterfaceVersion, &version));
  EXPECT_EQ(2u, version);
  ASSERT_TRUE(TCPiPLString(pipl.data(), pipl.size(), kTCPiPLKeyEntryPoint, &entry));
  EXPECT_STREQ("PluginMain", entry);
  ASSERT_TRUE(TCPiPLString(pipl.data(), pipl.size(), kTCPiPLKeyName, &name));
  EXPECT_STREQ("Typecove", name);
  // A property of the wrong shape is not read as another.
  EXPECT_FALSE(TCPiPLInt(pipl.data(), pipl.size(), kTCPiPLKeyName, &version));
  EXPECT_FALSE(TCPiPLString(pipl.data(), pipl.size(), kTCPiPLKeyKind, &name));
  EXPECT_FALSE(TCPiPLString(pipl.data(), pipl.size(), "none", &name));
}

// Each damaged table lives in a buffer of exactly its size, so a read past the end shows under a
// memory checker as well as in the results.
TEST(Resources, DamagedTablesAreRefused) {
  const std::vector<uint8_t> table = embeddedTable();
  uint32_t count = 0;
  ASSERT_TRUE(TCResourceCount(table.data(), table.size(), &count));
  // The last entry's offset, e.g. with count 3 the header plus two entry sizes. This relies on a
  // non-empty table, since count 0 would wrap the unsigned subtraction.
  const size_t lastEntry = kTCResourceHeaderSize + (count - 1) * kTCResourceEntrySize;
  // The id sits four bytes into an entry. Damages to the last entry look up this id, so the parser
  // reaches the damaged fields rather than stopping at an absent id.
  const uint32_t lastId = TCReadLE32(table.data() + lastEntry + 4);

  struct Damage {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t lookedUpId;
  };
  std::vector<Damage> damages;
  damages.push_back({"shorter than its header", std::vector<uint8_t>(table.begin(), table.begin() + 7), 16700});
  damages.push_back({"cut inside the entries",
                     std::vector<uint8_t>(table.begin(), table.begin() + kTCResourceHeaderSize + 20), 16700});
  damages.push_back({"cut inside the last data block", std::vector<uint8_t>(table.begin(), table.end() - 1), lastId});
  damages.push_back({"wrong magic", table, 16700});
  damages.back().bytes[0] = 'X';
  damages.push_back({"count beyond the table", table, 16700});
  // Offset 4 holds the count, here claiming 4294967295 entries, far more than the table's bytes
  // can hold.
  writeLE32(damages.back().bytes, 4, 0xFFFFFFFFu);
  damages.push_back({"offset past the end", table, lastId});
  // The last entry's data offset (entry + 8) is set to one byte past the table's end.
  writeLE32(damages.back().bytes, lastEntry + 8, static_cast<uint32_t>(table.size()) + 1);
  damages.push_back({"size wrapping past the end", table, lastId});
  // A size of 0xFFFFFFF0 added to any offset above 15 passes 2^32. The parser is expected to
  // refuse it even though a 32-bit sum would wrap back below the table's size.
  writeLE32(damages.back().bytes, lastEntry + 12, 0xFFFFFFF0u);

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    std::vector<uint8_t> exact(damage.bytes);
    exact.shrink_to_fit();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(TCResourceTableIsValid(exact.data(), exact.size()));
    EXPECT_FALSE(TCFindResource(exact.data(), exact.size(), kTCResourceTypePNG, damage.lookedUpId, &data, &size));
  }
}

TEST(Resources, DamagedPropertyListsAreRefused) {
  const std::vector<uint8_t> pipl = embeddedPropertyList();
  // Sixteen bytes keep the write at offset 12, and the four-byte cut below, inside the list.
  ASSERT_GE(pipl.size(), 16u);
  const char* name = nullptr;

  std::vector<uint8_t> cut(pipl.begin(), pipl.end() - 4);  // the name's last bytes are gone
  EXPECT_FALSE(TCPiPLString(cut.data(), cut.size(), kTCPiPLKeyName, &name));

  std::vector<uint8_t> longLength(pipl);
  writeLE32(longLength, 4 + 8, 0xFFFFFFFEu);  // the first property claims almost 4 GB
  EXPECT_FALSE(TCPiPLString(longLength.data(), longLength.size(), kTCPiPLKeyName, &name));

  std::vector<uint8_t> manyProperties(pipl);
  // Offset 0 holds the property count. Claiming 1000 properties and asking for a name that is
  // absent makes the parser walk past the real properties to the end of the bytes.
  writeLE32(manyProperties, 0, 1000);
  EXPECT_FALSE(TCPiPLString(manyProperties.data(), manyProperties.size(), "none", &name));

  // The name without its terminator: the last property's data is "Typecove" and padding, all non-zero.
  std::vector<uint8_t> unterminated(pipl);
  std::fill(unterminated.end() - 12, unterminated.end(), uint8_t('x'));
  EXPECT_FALSE(TCPiPLString(unterminated.data(), unterminated.size(), kTCPiPLKeyName, &name));
}

}  // namespace
