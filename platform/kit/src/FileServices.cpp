/*
 * File services for the plug-in, built on POSIX calls and std::filesystem and rooted in the host's
 * data folder. appDataFolder and deletePath both start from hostDataFolder. deletePath moves a
 * path into a Trash folder there that has files and info subfolders. It first claims a free name
 * with a record through claimTrashName, then renames the path, and across file systems falls back
 * to copyThenRemove. copyFile and replaceFile write their destination through fileio::replaceFile.
 */
#include "hdicore/FileServices.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "FileCopy.h"
#include "HostClock.h"
#include "HostSuites.h"
#include "fileio/RegularFile.h"
#include "fileio/SafeWrite.h"

namespace hdi {
namespace core {

namespace {

namespace fs = std::filesystem;

const mode_t kAppDataFolderMode = 0770;
const mode_t kTrashFolderMode = 0700;
const mode_t kTrashInfoMode = 0600;
// Caps the numbered names tried for one trashed item.
const int kMaxTrashNameTries = 10000;
const mode_t kPlainCreateMode = 0666;

std::string hostDataFolder() {
  const TCSystemSuite* system = internal::systemSuite();
  const char* folder = nullptr;
  // Any failure yields an empty string, which callers take to mean there is no data folder.
  if (!system || !system->DataFolder || system->DataFolder(&folder) != kSPNoError || !folder) return std::string();
  return folder;
}

std::string withoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The text after the last "/" or "\".
std::string baseName(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  // Without a separator the whole path is returned, and a path ending in a separator gives an
  // empty name.
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Path of a trash record: the original location, percent-encoded except for unreserved bytes and "/".
std::string percentEncoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '_' || byte == '.' || byte == '~' || byte == '/') {
      encoded += c;
    } else {
      encoded += '%';
      // Each byte becomes two uppercase hex digits, e.g. a space (0x20) becomes "%20".
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

// Local time of the kit's clock as the trash records want it.
std::string deletionDate() {
  // Drops the fractional seconds.
  const time_t now = static_cast<time_t>(internal::currentSeconds());
  struct tm local = {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

std::string trashInfo(const std::string& absolutePath) {
  return "[Trash Info]\nPath=" + percentEncoded(absolutePath) + "\nDeletionDate=" + deletionDate() + "\n";
}

// Claims a name free in both trash folders by creating its record exclusively, then writes the
// record. Returns the name, or "" when none could be claimed or written.
std::string claimTrashName(const std::string& base, const std::string& filesFolder, const std::string& infoFolder,
                           const std::string& record) {
  for (int attempt = 1; attempt <= kMaxTrashNameTries; ++attempt) {
    // For a base "a.txt" it tries "a.txt", then "a.txt.2", "a.txt.3" and so on.
    const std::string name = attempt == 1 ? base : base + "." + std::to_string(attempt);
    const std::string infoPath = infoFolder + "/" + name + ".trashinfo";
    // O_EXCL fails when the record exists, so two deletions can never claim the same name.
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kTrashInfoMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    ::close(fd);
    struct stat existing;
    // lstat also counts a dangling link in the files folder as taken. The record is then released
    // and the next name is tried.
    if (::lstat((filesFolder + "/" + name).c_str(), &existing) == 0) {
      ::unlink(infoPath.c_str());
      continue;
    }
    // Opens the claimed record again and writes its contents. Any failure removes the record, so
    // the name is not left claimed.
    if (!internal::writeWholeFile(infoPath, record, kTrashInfoMode)) {
      ::unlink(infoPath.c_str());
      return std::string();
    }
    return name;
  }
  return std::string();
}

// For a trash on another file system: copy everything over, then remove the original. A failed copy
// leaves nothing behind in the trash.
bool copyThenRemove(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error) {
    // Removes whatever part of the copy was made.
    fs::remove_all(to, error);
    return false;
  }
  // When the original cannot be removed, the result is false but the copy stays in the trash.
  fs::remove_all(from, error);
  return !error;
}

}  // namespace

std::string appDataFolder(const std::string& name, bool create) {
  std::string folder = hostDataFolder();
  if (folder.empty()) return folder;
  if (folder.back() != '/') folder += '/';
  folder += name;
  // Ignores the result of mkdir, so the path is returned even when the folder already exists or
  // could not be made.
  if (create) ::mkdir(folder.c_str(), kAppDataFolderMode);
  return folder;
}

bool pathExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  // stat follows links, so a dangling link reads as missing here, unlike in pathOrLinkExists.
  return ::stat(withoutTrailingSeparators(path).c_str(), &info) == 0;
}

bool pathOrLinkExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info;
  return ::lstat(withoutTrailingSeparators(path).c_str(), &info) == 0;
}

bool createFolder(const std::string& path, int mode) {
  // Makes one level only, and an existing folder yields false.
  return !path.empty() && ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

FileCopy copyFile(const std::string& from, const std::string& to) {
  struct stat source;
  const int in = fileio::openRegularFile(from, source);
  if (in < 0) return FileCopy::SourceUnreadable;
  struct stat destination;
  // The same device and inode mean the same file, even when it is reached through another path or
  // a hard link.
  if (::stat(to.c_str(), &destination) == 0 && destination.st_dev == source.st_dev &&
      destination.st_ino == source.st_ino) {
    ::close(in);
    return FileCopy::Copied;  // the source itself: already what a copy would make
  }
  fileio::ReplaceOptions options;
  options.mode = source.st_mode & 0777;
  options.flush = false;  // a workspace copy, made again by the next build
  // Whatever fails without the source's read failing is the destination's: making, writing or naming it.
  FileCopy outcome = FileCopy::Copied;
  const bool copied = fileio::replaceFile(to, options, [&](int out) {
    // Copies from the start whatever the descriptor's offset is. A failed seek counts as a source
    // failure.
    outcome = ::lseek(in, 0, SEEK_SET) == 0 ? internal::copyContents(in, out, static_cast<size_t>(source.st_size))
                                            : FileCopy::SourceUnreadable;
    return outcome == FileCopy::Copied;
  });
  ::close(in);
  if (copied) return FileCopy::Copied;
  // Every other failure is put down to the destination.
  return outcome == FileCopy::SourceUnreadable ? outcome : FileCopy::DestinationUnwritable;
}

bool replaceFile(const std::string& path, const void* bytes, size_t size) {
  fileio::ReplaceOptions options;
  options.mode = kPlainCreateMode;
  options.inPlaceFallback = true;
  return fileio::replaceFile(path, options, bytes, size);
}

bool deletePath(const std::string& path) {
  const std::string dataFolder = hostDataFolder();
  const std::string target = withoutTrailingSeparators(path);
  struct stat info;
  // Needs a data folder. lstat lets a dangling link be deleted as well.
  if (dataFolder.empty() || target.empty() || ::lstat(target.c_str(), &info) != 0) return false;

  std::error_code error;
  const std::string absolute = fs::absolute(fs::path(target), error).lexically_normal().string();
  const std::string base = baseName(absolute);
  // A path such as "/" has an empty base name and is refused, as are "." and "..".
  if (error || base.empty() || base == "." || base == "..") return false;

  const std::string trashFolder = withoutTrailingSeparators(dataFolder) + "/Trash";
  const std::string filesFolder = trashFolder + "/files";
  const std::string infoFolder = trashFolder + "/info";
  // The results are ignored here, and a folder that could not be made shows up as a failure in
  // claimTrashName.
  for (const std::string& folder : {trashFolder, filesFolder, infoFolder}) ::mkdir(folder.c_str(), kTrashFolderMode);

  const std::string name = claimTrashName(base, filesFolder, infoFolder, trashInfo(absolute));
  if (name.empty()) return false;
  const std::string trashed = filesFolder + "/" + name;
  if (::rename(target.c_str(), trashed.c_str()) == 0) return true;
  if (errno == EXDEV && copyThenRemove(target, trashed)) return true;
  // The record is removed only when nothing ended up at the trashed name, so a partly moved item
  // keeps its record.
  if (!pathOrLinkExists(trashed)) ::unlink((infoFolder + "/" + name + ".trashinfo").c_str());
  return false;
}

}  // namespace core
}  // namespace hdi
