#include "ZipWriter.h"

#include <libdeflate.h>
#include <sched.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "ZipWriterTesting.h"
#include "fileio/SafeWrite.h"
#include "hdicore/FileServices.h"

namespace tcove {

namespace {

// An archive with no entries: only the end-of-central-directory record.
const uint8_t kEmptyZip[22] = {0x50, 0x4b, 0x05, 0x06};
const int kDeflateLevel = 6;
// The zip goes to its file in pieces of this size.
const size_t kWriteChunk = size_t(1) << 20;

void (*gZipWrittenHook)() = nullptr;

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// An archive handle that is discarded, unless closed, on every way out.
using ZipHandle = std::unique_ptr<zip_t, ZipDiscard>;

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
// A reference to a libzip source, given back on every way out.
using SourceHandle = std::unique_ptr<zip_source_t, SourceFree>;

// The zip file is replaced whole through the project's one replace routine: made unnamed beside it
// where the file system allows (else under a name a later write clears once its writer is gone) and
// renamed over it once whole, so a build killed while it writes leaves no file of its own. A link at
// path is refused, never written through or replaced.
bool replaceZipFile(const std::string& path, const std::function<bool(int fd)>& write) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return false;
  fileio::ReplaceOptions options;
  options.mode = 0666;
  options.flush = false;  // a workspace file, read back at once and made again by the next build
  return fileio::replaceFile(path, options, write);
}

// A valid zip without entries at path, so that an uncreatable path is known before any file is read
// and a failure before the first entry still leaves a valid, empty zip.
bool writeEmptyZip(const std::string& path) {
  return replaceZipFile(path, [](int fd) { return fileio::writeAll(fd, kEmptyZip, sizeof kEmptyZip); });
}

// The bytes libzip wrote into the memory source zip, written out to path.
bool writeZipBytes(const std::string& path, zip_source_t* zip) {
  std::unique_ptr<char[]> chunk(new (std::nothrow) char[kWriteChunk]);
  if (!chunk) return false;
  return replaceZipFile(path, [&](int fd) {
    if (zip_source_open(zip) != 0) return false;
    bool written = true;
    for (;;) {
      const zip_int64_t got = zip_source_read(zip, chunk.get(), kWriteChunk);
      if (got <= 0) {
        written = got == 0;
        break;
      }
      if (!fileio::writeAll(fd, chunk.get(), static_cast<size_t>(got))) {
        written = false;
        break;
      }
    }
    zip_source_close(zip);
    if (written && gZipWrittenHook) gZipWrittenHook();
    return written;
  });
}

// One file made ready for its entry: read whole and deflated here, so libzip only copies the stream.
// libzip's source for the entry points at it, so it must outlive the archive handle.
struct DeflatedFile {
  DeflatedFile() { zip_error_init(&error); }
  ~DeflatedFile() { zip_error_fini(&error); }
  DeflatedFile(const DeflatedFile&) = delete;
  DeflatedFile& operator=(const DeflatedFile&) = delete;

  enum Status { Pending, Unreadable, NotDeflated, Deflated };
  Status status = Pending;
  uint64_t size = 0;
  uint32_t crc = 0;
  std::unique_ptr<uint8_t[]> stream;  // raw deflate, streamSize bytes
  size_t streamSize = 0;
  time_t modified = 0;
  // libzip's reading of the stream.
  size_t offset = 0;
  zip_error_t error;
};

void deflateFile(const char* path, libdeflate_compressor* compressor, DeflatedFile& file) {
  std::string contents;
  if (!path || hdi::core::readFile(path, contents) != hdi::core::FileRead::Read) {
    file.status = DeflatedFile::Unreadable;
    return;
  }
  if (!compressor) {
    file.status = DeflatedFile::NotDeflated;
    return;
  }
  const size_t bound = libdeflate_deflate_compress_bound(compressor, contents.size());
  file.stream.reset(new (std::nothrow) uint8_t[bound]);
  if (!file.stream) {
    file.status = DeflatedFile::NotDeflated;
    return;
  }
  file.streamSize = libdeflate_deflate_compress(compressor, contents.data(), contents.size(), file.stream.get(), bound);
  if (file.streamSize == 0) {
    file.status = DeflatedFile::NotDeflated;
    return;
  }
  file.size = contents.size();
  file.crc = static_cast<uint32_t>(libdeflate_crc32(0, contents.data(), contents.size()));
  file.status = DeflatedFile::Deflated;
}

// The cores this process may run on (a CPU affinity set by taskset or a container counts).
size_t usableCores() {
  cpu_set_t cores;
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<size_t>(CPU_COUNT(&cores));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// Started threads, joined when this goes, on every way out of the scope that started them.
class JoinedThreads {
 public:
  // Room for capacity threads, taken before any starts: adding one never moves the others.
  explicit JoinedThreads(size_t capacity) { threads_.reserve(capacity); }
  ~JoinedThreads() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }
  JoinedThreads(const JoinedThreads&) = delete;
  JoinedThreads& operator=(const JoinedThreads&) = delete;

  // Starts one more thread running work, which must outlive it; false when there is no room or it
  // cannot start, whatever the reason.
  template <class Work>
  bool start(ThreadStarter starter, Work& work) {
    if (threads_.size() == threads_.capacity()) return false;
    try {
      threads_.push_back(starter(std::ref(work)));
    } catch (...) {
      return false;
    }
    return true;
  }

 private:
  std::vector<std::thread> threads_;
};

// Reads and deflates the files on several threads. The entries are independent; a file after one that
// cannot be read is not needed, so work past the first failure seen is skipped.
void deflateFiles(const char* const* paths, std::vector<DeflatedFile>& files, ThreadStarter starter) {
  std::atomic<size_t> next{0};
  std::atomic<size_t> firstFailure{files.size()};
  auto work = [&]() {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
    for (size_t i = next++; i < files.size(); i = next++) {
      if (i > firstFailure.load()) continue;
      // Nothing may leave a thread: a file whose work throws is one that cannot be added.
      try {
        deflateFile(paths[i], compressor, files[i]);
      } catch (...) {
        files[i].status = DeflatedFile::NotDeflated;
      }
      if (files[i].status != DeflatedFile::Deflated) {
        size_t seen = firstFailure.load();
        while (i < seen && !firstFailure.compare_exchange_weak(seen, i)) {
        }
      }
    }
    libdeflate_free_compressor(compressor);
  };
  const size_t helpers = std::min(files.size(), usableCores()) - (files.empty() ? 0 : 1);
  JoinedThreads threads(helpers);
  for (size_t i = 0; i < helpers; ++i) {
    if (!threads.start(starter, work)) break;  // the threads running and this one do the work
  }
  work();
}

// A libzip source that hands over a stream deflated beforehand: its stat names the method, sizes and
// CRC, so libzip copies the stream as it is instead of compressing again.
zip_int64_t deflatedSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  DeflatedFile& file = *static_cast<DeflatedFile*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN: file.offset = 0; return 0;
    case ZIP_SOURCE_READ: {
      const size_t count = std::min<size_t>(length, file.streamSize - file.offset);
      std::memcpy(data, file.stream.get() + file.offset, count);
      file.offset += count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
      if (length < sizeof(zip_stat_t)) {
        zip_error_set(&file.error, ZIP_ER_INVAL, 0);
        return -1;
      }
      zip_stat_t* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME |
                    ZIP_STAT_ENCRYPTION_METHOD;
      stat->size = file.size;
      stat->comp_size = file.streamSize;
      stat->comp_method = ZIP_CM_DEFLATE;
      stat->crc = file.crc;
      stat->mtime = file.modified;
      stat->encryption_method = ZIP_EM_NONE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&file.error, data, length);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&file.error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

std::string zipEntryName(const std::string& path) {
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) start = 2;
  size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos && separator >= start) start = separator + 1;
  std::string name = path.substr(start);
  // libzip refuses most control characters in a name (ESC, say); Windows, where the zip is unpacked,
  // refuses them all.
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  // Nothing, "." or ".." (a file name that ends in '\') names no file anyone can unpack, and no copy
  // in the workspace either: that would be the workspace itself or its folder.
  if (name.empty() || name == "." || name == "..") name.assign(std::max<size_t>(name.size(), 1), '_');
  return name;
}

std::thread startThread(std::function<void()> work) { return std::thread(std::move(work)); }

namespace testing {

void setZipWrittenHook(void (*hook)()) { gZipWrittenHook = hook; }

}  // namespace testing

int writeZip(const std::string& zipPath, const char* const* filePaths, int count, ThreadStarter start) {
  if (!writeEmptyZip(zipPath)) return kZipCannotCreate;
  // libzip writes the zip into memory, never into a file of its own beside zipPath; the bytes then go
  // to zipPath. Its reading of the entries' sources, which point into files, waits for the close.
  std::vector<DeflatedFile> files(count > 0 ? count : 0);
  zip_error_t error;
  zip_error_init(&error);
  SourceHandle memory(zip_source_buffer_create(nullptr, 0, 0, &error));
  ZipHandle archive(memory ? zip_open_from_source(memory.get(), ZIP_TRUNCATE, &error) : nullptr);
  zip_error_fini(&error);
  if (!archive) return kZipCannotWrite;
  // The archive took the reference it was given; this one keeps the bytes past its close.
  zip_source_keep(memory.get());

  const time_t now = std::time(nullptr);
  for (DeflatedFile& file : files) file.modified = now;
  deflateFiles(filePaths, files, start);

  int result = 0;
  int added = 0;
  for (; added < count; ++added) {
    DeflatedFile& file = files[added];
    if (file.status == DeflatedFile::Unreadable) {
      result = kZipCannotReadFile;
      break;
    }
    const std::string name = zipEntryName(filePaths[added]);
    zip_source_t* source =
        file.status == DeflatedFile::Deflated ? zip_source_function(archive.get(), deflatedSource, &file) : nullptr;
    // libzip refuses a name already in the zip, so a later file never replaces an earlier one.
    zip_int64_t index = -1;
    if (source && !name.empty()) index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      result = kZipCannotAddFile;
      break;
    }
  }

  // With no entry libzip would leave no zip on closing; the handle is discarded instead and the empty
  // zip written above stays. A close that fails leaves the handle open, to be discarded.
  if (added > 0) {
    if (zip_close(archive.get()) != 0) return kZipCannotWrite;
    archive.release();
    if (!writeZipBytes(zipPath, memory.get())) return kZipCannotWrite;
  }
  return result;
}

}  // namespace tcove
