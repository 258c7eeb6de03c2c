// The host's reading of a module's resource section from an ELF file, on this test program itself and on
// small hand-made ELF files, sound and damaged.
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TCResources.h"
#include "TempFolder.h"
#include "TypecoveResources.h"
#include "aihost/ModuleResources.h"

namespace {

using aihost::readModuleResources;
using Bytes = std::vector<uint8_t>;

// Copies the resource blob linked into this test program; every successful read must return
// exactly these bytes.
std::vector<uint8_t> embeddedTable() {
  const uint8_t* blob = tcove::resources::typecoveResourceBlob();
  return Bytes(blob, blob + tcove::resources::typecoveResourceBlobSize());
}

// One section to lay into a hand-made file: its name goes into the names table, its type into
// sh_type, and its contents into the body in the order given.
struct Section {
  std::string name;
  uint32_t type;
  Bytes contents;
};

// A minimal ELF64 file: header, section names, the sections' contents, then the section headers (the
// null section, the given sections, the names section last).
Bytes elfFile(const std::vector<Section>& sections) {
  // The names table starts with a NUL, so offset 0 names nothing, as the null section header at
  // index 0 needs; each sh_name is the table's length just before that name is appended.
  std::string names(1, '\0');
  std::vector<Elf64_Shdr> headers(1, Elf64_Shdr{});
  Bytes body;
  // Contents sit right after the 64-byte ELF64 header, and sh_offset is a file offset: in
  // moduleWithResources, .text lies at 64 and the resource table at 96.
  const uint64_t bodyStart = sizeof(Elf64_Ehdr);
  for (const Section& section : sections) {
    Elf64_Shdr header{};
    header.sh_name = static_cast<uint32_t>(names.size());
    header.sh_type = section.type;
    header.sh_offset = bodyStart + body.size();
    header.sh_size = section.contents.size();
    names += section.name + '\0';
    body.insert(body.end(), section.contents.begin(), section.contents.end());
    headers.push_back(header);
  }
  // The names section is added last, so e_shstrndx below is headers.size() - 1; its own name is
  // appended before sh_size is taken, so the table counts ".shstrtab" too.
  Elf64_Shdr namesHeader{};
  namesHeader.sh_name = static_cast<uint32_t>(names.size());
  names += std::string(".shstrtab") + '\0';
  namesHeader.sh_type = SHT_STRTAB;
  namesHeader.sh_offset = bodyStart + body.size();
  namesHeader.sh_size = names.size();
  body.insert(body.end(), names.begin(), names.end());
  headers.push_back(namesHeader);
  while (body.size() % 8 != 0) body.push_back(0);

  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  // The body is padded to a multiple of 8 first, so the section header table that follows starts
  // on an 8-byte boundary.
  header.e_shoff = bodyStart + body.size();
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = static_cast<uint16_t>(headers.size());
  header.e_shstrndx = static_cast<uint16_t>(headers.size() - 1);

  // The file is the header, the body and the header table, back to back; e_shoff equals sizeof
  // header plus body.size(), so the three copies neither overlap nor leave a gap.
  Bytes file(sizeof header + body.size() + headers.size() * sizeof(Elf64_Shdr));
  std::memcpy(file.data(), &header, sizeof header);
  std::memcpy(file.data() + sizeof header, body.data(), body.size());
  std::memcpy(file.data() + header.e_shoff, headers.data(), headers.size() * sizeof(Elf64_Shdr));
  return file;
}

// Section indexes are null 0, .text 1, resource 2, .data 3, .shstrtab 4; the tests reach the
// resource header through index 2.
Bytes moduleWithResources() {
  return elfFile({{".text", SHT_PROGBITS, Bytes(32, 0x90)},
                  {kTCResourceSectionName, SHT_PROGBITS, embeddedTable()},
                  {".data", SHT_PROGBITS, Bytes(16, 1)}});
}

// Offsets into the file moduleWithResources makes.
size_t sectionHeaderOffset(const Bytes& file, size_t index) {
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  return header.e_shoff + index * sizeof(Elf64_Shdr);
}

class ModuleResources : public ::testing::Test {
 protected:
  // Each call writes a new numbered file, so no case overwrites another and each error can be
  // matched against its own path.
  std::string write(const Bytes& bytes) {
    std::string path = folder_.file("module" + std::to_string(++files_) + ".so");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }

  typecove_test::TempFolder folder_;
  int files_ = 0;
};

TEST_F(ModuleResources, ReadsTheSectionOfALinkedProgram) {
  // This test program links the resource table, so its own file carries the section.
  Bytes blob;
  std::string error;
  ASSERT_TRUE(readModuleResources("/proc/self/exe", blob, error)) << error;
  EXPECT_EQ(embeddedTable(), blob);
}

TEST_F(ModuleResources, ReadsTheSectionAmongOthers) {
  Bytes blob;
  std::string error;
  ASSERT_TRUE(readModuleResources(write(moduleWithResources()), blob, error)) << error;
  EXPECT_EQ(embeddedTable(), blob);
}

TEST_F(ModuleResources, DamagedFilesAreRefusedWithAReason) {
  const Bytes sound = moduleWithResources();
  // A file cut at this offset still holds e_shoff and the first two headers, but not the whole
  // header table.
  const size_t resourceHeader = sectionHeaderOffset(sound, 2);

  struct Case {
    const char* what;
    Bytes file;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"text file", Bytes{'h', 'e', 'l', 'l', 'o'}, "not an ELF file"});
  cases.push_back({"32-bit file", sound, "not a little-endian ELF64 file"});
  cases.back().file[EI_CLASS] = ELFCLASS32;
  cases.push_back({"cut before the section headers", Bytes(sound.begin(), sound.begin() + resourceHeader),
                   "section headers lie past the end of the file"});
  cases.push_back({"no resource section", elfFile({{".text", SHT_PROGBITS, Bytes(8, 0)}}), "has no .tcrsrc section"});
  cases.push_back({"resource section without contents", elfFile({{kTCResourceSectionName, SHT_NOBITS, Bytes()}}),
                   "malformed section .tcrsrc"});
  cases.push_back({"resource section holding something else",
                   elfFile({{kTCResourceSectionName, SHT_PROGBITS, Bytes(64, 7)}}), "holds no valid resource table"});
  cases.push_back({"resource section past the end", sound, "lies past the end of the file"});
  // The section now starts 8 bytes before the end of the file while its size still covers the
  // whole table, so it runs past the end.
  uint64_t farOffset = sound.size() - 8;
  std::memcpy(&cases.back().file[resourceHeader + offsetof(Elf64_Shdr, sh_offset)], &farOffset, 8);
  cases.push_back({"names section index out of range", sound, "has no section names"});
  // 200 is far beyond the 5 headers, so the section holding the names cannot be found.
  uint16_t badIndex = 200;
  std::memcpy(&cases.back().file[offsetof(Elf64_Ehdr, e_shstrndx)], &badIndex, 2);

  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::string path = write(test.file);
    // The blob starts non-empty, so the check below shows that a refused read clears it.
    Bytes blob{1, 2, 3};
    std::string error;
    EXPECT_FALSE(readModuleResources(path, blob, error));
    EXPECT_TRUE(blob.empty());
    // Every refusal must name the file as well as give its reason.
    EXPECT_NE(std::string::npos, error.find(path));
    EXPECT_NE(std::string::npos, error.find(test.reason)) << error;
  }
}

// A section that claims more than the host holds, in a sparse file long enough to hold it: refused
// before anything is read, not an end of the host.
TEST_F(ModuleResources, ASectionLargerThanTheHostHoldsIsRefused) {
  Bytes file = moduleWithResources();
  // 1 << 40 is 1099511627776, the count the message must show.
  const uint64_t terabyte = uint64_t(1) << 40;
  std::memcpy(&file[sectionHeaderOffset(file, 2) + offsetof(Elf64_Shdr, sh_size)], &terabyte, 8);
  const std::string path = write(file);
  // Extending the file, sparsely, to twice the claimed size keeps the section inside the file, so
  // only the size bound can refuse it.
  ASSERT_EQ(::truncate(path.c_str(), off_t(terabyte) * 2), 0);
  Bytes blob;
  std::string error;
  EXPECT_FALSE(readModuleResources(path, blob, error));
  EXPECT_EQ(error, path + ": section .tcrsrc is too large (1099511627776 bytes)");
}

TEST_F(ModuleResources, AMissingFileIsReported) {
  Bytes blob;
  std::string error;
  // The folder exists but this file was never written.
  EXPECT_FALSE(readModuleResources(folder_.file("absent.so"), blob, error));
  EXPECT_NE(std::string::npos, error.find("cannot be opened")) << error;
}

}  // namespace
