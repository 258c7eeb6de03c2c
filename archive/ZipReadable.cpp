#include "ZipReadable.h"

#include <zip.h>

namespace tcove {

bool isReadableZip(const std::vector<char>& bytes) {
  // libzip would open no bytes at all as an empty archive.
  if (bytes.empty()) return false;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (source) zip_source_free(source);
    return false;
  }
  zip_discard(archive);
  return true;
}

}  // namespace tcove
