// What the product is: names, version and the maker's addresses, each defined once.
#pragma once

#include <cstdint>

namespace tcove {
namespace product {

constexpr char kName[] = "Typecove";
constexpr char kCode[] = "TCOV";
constexpr char kLine[] = "23";
constexpr char kMaker[] = "Norvale";
constexpr char kVersion[] = "25.1.1";
// The version as the maker's server compares it.
constexpr double kVersionNumber = 25.11;
// The host major version this build is made for.
constexpr int32_t kTargetMajorVersion = 30;

// The maker's web site, without a "/" at the end; every page and download link starts with it.
constexpr char kMakerSiteURL[] = "https://www.norvale.example";
constexpr char kSupportAddress[] = "support@norvale.example";

}  // namespace product
}  // namespace tcove
