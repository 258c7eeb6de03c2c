/* The module's embedded resources: a table of typed, numbered data blocks (the plug-in property list
   and the PNG images), and the property list's layout. The module embeds the table in an ELF section;
   the host's loader reads it from the file and the kit serves images from it. */
#ifndef TYPECOVE_SDK_TCRESOURCES_H
#define TYPECOVE_SDK_TCRESOURCES_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Resource table, integers little-endian:
     "TCRS", uint32 count,
     count entries of { char type[4]; uint32 id; uint32 offset (from the table's start); uint32 size },
     then the data blocks. */
#define kTCResourceMagic "TCRS"
#define kTCResourceHeaderSize 8
#define kTCResourceEntrySize 16

/* ELF section of the module that holds the table. */
#define kTCResourceSectionName ".tcrsrc"

#define kTCResourceTypePiPL "PiPL"
#define kTCResourceTypePNG "PNGI"
#define kTCPiPLResourceID 16000

/* Property list: uint32 count, then count properties of
     { char vendor[4]; char key[4]; uint32 length; data, padded with zeros to a multiple of 4 }. */
#define kTCPiPLVendor "ADBE"
#define kTCPiPLKeyKind "kind"             /* 4 characters: kTCPiPLKindPlugin */
#define kTCPiPLKeyInterfaceVersion "ivrs" /* uint32 */
#define kTCPiPLKeyEntryPoint "lx64"       /* NUL-terminated name of the exported entry point */
#define kTCPiPLKeyName "pinm"             /* NUL-terminated plug-in name */
#define kTCPiPLKindPlugin "SPEA"
#define kTCPiPLInterfaceVersion 2

static inline uint32_t TCReadLE32(const uint8_t* bytes) {
  return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) | ((uint32_t)bytes[3] << 24);
}

/* Reads the table's entry count into *count; zero when the header is missing or the entries do not
   fit in blobSize bytes. */
static inline int TCResourceCount(const uint8_t* blob, size_t blobSize, uint32_t* count) {
  if (!blob || blobSize < kTCResourceHeaderSize || memcmp(blob, kTCResourceMagic, 4) != 0) return 0;
  *count = TCReadLE32(blob + 4);
  return *count <= (blobSize - kTCResourceHeaderSize) / kTCResourceEntrySize;
}

/* The entry at index (below the count): its type and id, and its data when that lies inside blobSize
   bytes (zero otherwise). */
static inline int TCResourceEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t** type,
                                  uint32_t* id, const uint8_t** data, uint32_t* size) {
  const uint8_t* entry = blob + kTCResourceHeaderSize + (size_t)index * kTCResourceEntrySize;
  uint32_t offset = TCReadLE32(entry + 8), length = TCReadLE32(entry + 12);
  *type = entry;
  *id = TCReadLE32(entry + 4);
  if (offset > blobSize || length > blobSize - offset) return 0;
  *data = blob + offset;
  *size = length;
  return 1;
}

/* Non-zero when the header and the data of every entry lie inside blobSize bytes. */
static inline int TCResourceTableIsValid(const uint8_t* blob, size_t blobSize) {
  uint32_t count, i, id, size;
  const uint8_t *type, *data;
  if (!TCResourceCount(blob, blobSize, &count)) return 0;
  for (i = 0; i < count; ++i) {
    if (!TCResourceEntry(blob, blobSize, i, &type, &id, &data, &size)) return 0;
  }
  return 1;
}

/* Finds the resource of type and id. On success (non-zero) *data points into blob and *size is its
   length; a table or an entry that does not fit in blobSize bytes is not read. */
static inline int TCFindResource(const uint8_t* blob, size_t blobSize, const char type[4], uint32_t id,
                                 const uint8_t** data, uint32_t* size) {
  uint32_t count, i, entryId;
  const uint8_t* entryType;
  if (!TCResourceCount(blob, blobSize, &count)) return 0;
  for (i = 0; i < count; ++i) {
    const uint8_t* entryData = NULL;
    uint32_t entrySize = 0;
    int inside = TCResourceEntry(blob, blobSize, i, &entryType, &entryId, &entryData, &entrySize);
    if (memcmp(entryType, type, 4) != 0 || entryId != id) continue;
    if (!inside) return 0;
    *data = entryData;
    *size = entrySize;
    return 1;
  }
  return 0;
}

/* Finds the property of vendor kTCPiPLVendor and key in a property list of piplSize bytes. On success
   (non-zero) *data points into pipl and *length is the unpadded length. Stops at the first property
   that does not fit. */
static inline int TCPiPLFindProperty(const uint8_t* pipl, size_t piplSize, const char key[4],
                                     const uint8_t** data, uint32_t* length) {
  uint32_t count, i;
  size_t pos = 4;
  if (!pipl || piplSize < 4) return 0;
  count = TCReadLE32(pipl);
  for (i = 0; i < count; ++i) {
    const uint8_t* property = pipl + pos;
    uint32_t dataLength;
    uint64_t padded;
    if (piplSize - pos < 12) return 0;
    dataLength = TCReadLE32(property + 8);
    padded = ((uint64_t)dataLength + 3) & ~(uint64_t)3;
    if (padded > piplSize - pos - 12) return 0;
    if (memcmp(property, kTCPiPLVendor, 4) == 0 && memcmp(property + 4, key, 4) == 0) {
      *data = property + 12;
      *length = dataLength;
      return 1;
    }
    pos += 12 + (size_t)padded;
  }
  return 0;
}

/* A uint32 property (exactly 4 bytes). */
static inline int TCPiPLInt(const uint8_t* pipl, size_t piplSize, const char key[4], uint32_t* value) {
  const uint8_t* data;
  uint32_t length;
  if (!TCPiPLFindProperty(pipl, piplSize, key, &data, &length) || length != 4) return 0;
  *value = TCReadLE32(data);
  return 1;
}

/* A four-character code property (exactly 4 bytes, no terminator); code receives the 4 characters. */
static inline int TCPiPLCode(const uint8_t* pipl, size_t piplSize, const char key[4], char code[4]) {
  const uint8_t* data;
  uint32_t length;
  if (!TCPiPLFindProperty(pipl, piplSize, key, &data, &length) || length != 4) return 0;
  memcpy(code, data, 4);
  return 1;
}

/* A text property: *text points into pipl and is NUL-terminated inside the property's data. */
static inline int TCPiPLString(const uint8_t* pipl, size_t piplSize, const char key[4], const char** text) {
  const uint8_t* data;
  uint32_t length;
  if (!TCPiPLFindProperty(pipl, piplSize, key, &data, &length) || !memchr(data, 0, length)) return 0;
  *text = (const char*)data;
  return 1;
}

#ifdef __cplusplus
}
#endif

#endif
