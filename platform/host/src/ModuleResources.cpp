/*
 * Finds the section named kTCResourceSectionName in a 64-bit little-endian ELF module and hands
 * back its bytes once TCResourceTableIsValid accepts them. Every read goes through BoundedFile,
 * which refuses any range not wholly inside the file, so offsets and sizes taken from the headers
 * cannot reach past its end. readModuleResources reads the ELF header, then section 0, then the
 * section-name table, then each section header in turn. On any failure, error receives the module
 * path followed by the reason.
 */
#include "aihost/ModuleResources.h"

#include <elf.h>

#include <cstring>
#include <fstream>

#include "TCResources.h"
#include "WholeFile.h"

namespace aihost {

namespace {

// Reads byte ranges of a file, refusing any range that does not lie inside it.
class BoundedFile {
 public:
  // The size is measured once, by seeking to the end. A failed tellg gives -1, which leaves the
  // size at 0, so every read of a nonempty range is then refused.
  explicit BoundedFile(const std::string& path) : in_(path, std::ios::binary) {
    if (in_) {
      in_.seekg(0, std::ios::end);
      std::streamoff end = in_.tellg();
      size_ = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
  }
  bool isOpen() const { return static_cast<bool>(in_); }
  bool read(uint64_t offset, void* out, uint64_t length) {
    // Written as a subtraction so the check cannot overflow. With a 100-byte file, offset 90 with
    // length 20 is refused because 20 > 10, where offset + length could wrap for huge values.
    if (offset > size_ || length > size_ - offset) return false;
    // An earlier short read leaves eof or fail set, and either would make the seek and read below
    // do nothing.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
    // A short read counts as a failure.
    return static_cast<uint64_t>(in_.gcount()) == length;
  }
  uint64_t size() const { return size_; }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
};

// Returns false so a caller can set the error and fail in one statement.
bool fail(const std::string& modulePath, const std::string& why, std::string& error) {
  error = modulePath + ": " + why;
  return false;
}

}  // namespace

bool readModuleResources(const std::string& modulePath, std::vector<uint8_t>& blob, std::string& error) {
  // Cleared first, so the caller gets an empty blob on every failure.
  blob.clear();
  BoundedFile file(modulePath);
  if (!file.isOpen()) return fail(modulePath, "cannot be opened", error);

  Elf64_Ehdr header;
  if (!file.read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
    return fail(modulePath, "not an ELF file", error);
  if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
    return fail(modulePath, "not a little-endian ELF64 file", error);
  if (header.e_shoff == 0) return fail(modulePath, "has no section headers", error);
  // Section i is read at e_shoff + i * sizeof(Elf64_Shdr) below, which only holds when entries
  // have exactly that size.
  if (header.e_shentsize != sizeof(Elf64_Shdr)) return fail(modulePath, "malformed section headers", error);

  // Past 0xff00 sections the real count and the names section's index move into section 0.
  Elf64_Shdr first;
  // A successful read here also proves that e_shoff lies inside the file, so the subtraction below
  // cannot wrap.
  if (!file.read(header.e_shoff, &first, sizeof first))
    return fail(modulePath, "section headers lie past the end of the file", error);
  uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  // Bounds count by the headers that fit between e_shoff and the end: a 10000-byte file with
  // e_shoff 9000 holds at most 15 headers of 64 bytes.
  if (count > (file.size() - header.e_shoff) / sizeof(Elf64_Shdr))
    return fail(modulePath, "section headers lie past the end of the file", error);
  if (namesIndex == SHN_UNDEF || namesIndex >= count) return fail(modulePath, "has no section names", error);

  auto readSectionHeader = [&](uint64_t index, Elf64_Shdr& section) {
    return file.read(header.e_shoff + index * sizeof(Elf64_Shdr), &section, sizeof section);
  };

  // A section is read whole into memory: one larger than the host holds is refused before any of it is read.
  const auto holdable = [&](const Elf64_Shdr& section) {
    return section.sh_size <= file.size() && section.sh_size <= kMaxFileBytes;
  };

  Elf64_Shdr namesSection;
  if (!readSectionHeader(namesIndex, namesSection)) return fail(modulePath, "cannot be read", error);
  // A section that cannot be held gives an empty vector, which the check below reports as
  // malformed names.
  std::vector<char> names(holdable(namesSection) ? namesSection.sh_size : 0);
  // The last byte must be NUL, so strcmp from any name offset below stops inside the table.
  if (namesSection.sh_type != SHT_STRTAB || names.empty() ||
      !file.read(namesSection.sh_offset, names.data(), names.size()) || names.back() != '\0')
    return fail(modulePath, "malformed section names", error);

  // Index 0 is the reserved null section, so the search starts at 1.
  for (uint64_t index = 1; index < count; ++index) {
    Elf64_Shdr section;
    if (!readSectionHeader(index, section)) return fail(modulePath, "cannot be read", error);
    if (section.sh_name >= names.size() || std::strcmp(&names[section.sh_name], kTCResourceSectionName) != 0)
      continue;
    // A SHT_NOBITS section takes no bytes in the file, so there is nothing to read.
    if (section.sh_type == SHT_NOBITS || section.sh_size > file.size())
      return fail(modulePath, std::string("malformed section ") + kTCResourceSectionName, error);
    if (!holdable(section)) {
      return fail(modulePath, std::string("section ") + kTCResourceSectionName + " is too large (" +
                                  std::to_string(section.sh_size) + " bytes)", error);
    }
    std::vector<uint8_t> contents(section.sh_size);
    if (!file.read(section.sh_offset, contents.data(), contents.size()))
      return fail(modulePath, std::string("section ") + kTCResourceSectionName + " lies past the end of the file",
                  error);
    if (!TCResourceTableIsValid(contents.data(), contents.size()))
      return fail(modulePath, std::string("section ") + kTCResourceSectionName + " holds no valid resource table",
                  error);
    // The first section with the name is the one returned; later ones are not looked at.
    blob.swap(contents);
    return true;
  }
  return fail(modulePath, std::string("has no ") + kTCResourceSectionName + " section", error);
}

}  // namespace aihost
