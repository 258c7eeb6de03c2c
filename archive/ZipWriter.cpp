#include "ZipWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

namespace tcove {

namespace {

// An archive with no entries: only the end-of-central-directory record.
const uint8_t kEmptyZip[22] = {0x50, 0x4b, 0x05, 0x06};

// Creates (or truncates) the file at path as an empty zip, so that an uncreatable path is known before
// any file is read and a failure before the first entry still leaves a valid, empty zip. A link at
// path is refused, never written through.
bool createEmptyZip(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  bool written = ::write(fd, kEmptyZip, sizeof kEmptyZip) == static_cast<ssize_t>(sizeof kEmptyZip);
  return ::close(fd) == 0 && written;
}

// Reads a regular file whole.
bool readWholeFile(const char* path, std::vector<uint8_t>& contents) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  try {
    if (ok) contents.resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  size_t done = 0;
  while (ok && done < contents.size()) {
    ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) ok = false;  // an error, or the file shrank under us
    else done += static_cast<size_t>(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string zipEntryName(const std::string& path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) start = 2;
  size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos && separator >= start) start = separator + 1;
  return path.substr(start);
}

int writeZip(const std::string& zipPath, const char* const* filePaths, int count) {
  if (!createEmptyZip(zipPath)) return kZipCannotCreate;
  int openError = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
  if (!archive) return kZipCannotCreate;

  // libzip reads the added buffers only when the archive is closed.
  std::vector<std::vector<uint8_t>> contents(count > 0 ? count : 0);
  int result = 0;
  int added = 0;
  for (; added < count; ++added) {
    const char* path = filePaths[added];
    if (!path || !readWholeFile(path, contents[added])) {
      result = kZipCannotReadFile;
      break;
    }
    std::string name = zipEntryName(path);
    zip_source_t* source = zip_source_buffer(archive, contents[added].data(), contents[added].size(), 0);
    // libzip refuses a name already in the zip, so a later file never replaces an earlier one.
    zip_int64_t index = -1;
    if (source && !name.empty()) index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      result = kZipCannotAddFile;
      break;
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0) {
      zip_delete(archive, static_cast<zip_uint64_t>(index));
      result = kZipCannotAddFile;
      break;
    }
  }

  // With no entry libzip would delete the file on closing; the empty zip written above stays instead.
  if (added == 0) {
    zip_discard(archive);
    return result;
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return kZipCannotWrite;
  }
  return result;
}

}  // namespace tcove
