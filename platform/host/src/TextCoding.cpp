/*
 * Checks and measures UTF-8 and converts bytes to and from padded base64. utf8SequenceAt decodes
 * one sequence and is the only rule isValidUtf8 applies. base64Encode and base64Decode share one
 * alphabet, and kBase64Values, its reverse map, is built once at static initialization.
 */
#include "TextCoding.h"

#include <cstdint>

#include "LargeBuffers.h"

namespace aihost {

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte as a base64 digit; -1 (all bits set) for a byte outside the alphabet.
struct Base64Values {
  // Indexed by the unsigned byte, so each of the 256 byte values has an entry and a lookup needs
  // no range check.
  int32_t of[256];
  Base64Values() {
    for (int32_t& value : of) value = -1;
    // Only the 64 alphabet bytes lose their -1. '=' keeps -1, so padding is never read as a digit.
    for (int32_t i = 0; i < 64; ++i) of[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
  }
  int32_t operator[](unsigned char byte) const { return of[byte]; }
};
const Base64Values kBase64Values;

// Continuation bytes have the bit pattern 10xxxxxx.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t utf8SequenceAt(const std::string& bytes, size_t at, uint32_t& codePoint) {
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  size_t length;
  // The lead byte's high bits give the length: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3
  // and 11110xxx is 4. A continuation byte, or 0xF8 and above, in lead position yields 0.
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // This is checked before any continuation byte is read. A sequence cut off by the end of bytes
  // returns 0 and is never read past that end.
  if (bytes.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
    if (!isContinuation(next)) return 0;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // The smallest code point each length may encode, indexed by length. Anything below it is an
  // overlong form, such as C0 80, which decodes to 0 with length 2.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// Walks one sequence at a time and fails at the first position where none starts. Empty input is
// valid.
bool isValidUtf8(const std::string& bytes) {
  uint32_t codePoint = 0;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8SequenceAt(bytes, i, codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Counts the bytes that are not continuation bytes. In well-formed UTF-8 each code point has
// exactly one such byte, so the two-byte 'é' counts once.
size_t utf8CodePointCount(const std::string& utf8) {
  size_t count = 0;
  for (char c : utf8) {
    if (!isContinuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

std::string base64Encode(const std::string& bytes) {
  std::string text;
  // The output has 4 characters per started group of 3 bytes: 5 bytes give (5 + 2) / 3 * 4 = 8.
  // Filling with '=' first means the tail positions that are never written below are already
  // padding.
  reserveLarge(text, (bytes.size() + 2) / 3 * 4);
  text.resize((bytes.size() + 2) / 3 * 4, '=');
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* out = &text[0];
  // Bytes that form complete groups of three. The rest, 0 to 2 bytes, is handled after the loop.
  const size_t whole = bytes.size() / 3 * 3;
  for (size_t i = 0; i < whole; i += 3, out += 4) {
    const uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
    out[0] = kBase64Alphabet[group >> 18];
    out[1] = kBase64Alphabet[(group >> 12) & 0x3F];
    out[2] = kBase64Alphabet[(group >> 6) & 0x3F];
    out[3] = kBase64Alphabet[group & 0x3F];
  }
  const size_t rest = bytes.size() - whole;
  if (rest > 0) {
    // A missing second byte counts as zero bits. One leftover byte writes two digits and keeps
    // '=='; two leftover bytes write three digits and keep '='.
    const uint32_t group = (uint32_t(in[whole]) << 16) | (rest == 2 ? uint32_t(in[whole + 1]) << 8 : 0);
    out[0] = kBase64Alphabet[group >> 18];
    out[1] = kBase64Alphabet[(group >> 12) & 0x3F];
    if (rest == 2) out[2] = kBase64Alphabet[(group >> 6) & 0x3F];
  }
  return text;
}

bool base64Decode(const std::string& text, std::string& bytes) {
  bytes.clear();
  const size_t size = text.size();
  // A length that is not a multiple of 4 is refused, so the last group below always has four
  // characters.
  if (size % 4 != 0) return false;
  if (size == 0) return true;
  // Only trailing '=' are counted: 'TQ==' gives 2 and 'TWE=' gives 1. A '=' anywhere else maps to
  // -1 and fails the decode.
  const size_t padding = (text[size - 1] == '=') + (text[size - 2] == '=' && text[size - 1] == '=');
  std::string decoded;
  reserveLarge(decoded, size / 4 * 3 - padding);
  // Each 4 characters give 3 bytes, less the padding, so 'TWE=' decodes to 2 bytes.
  decoded.resize(size / 4 * 3 - padding);
  const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
  char* out = &decoded[0];
  // Every group but the last decodes to three bytes.
  for (size_t i = 0; i + 4 < size; i += 4, out += 3) {
    const int32_t a = kBase64Values[in[i]], b = kBase64Values[in[i + 1]];
    const int32_t c = kBase64Values[in[i + 2]], d = kBase64Values[in[i + 3]];
    // An invalid value is -1 and has the sign bit set, so the OR is negative exactly when any of
    // the four is invalid.
    if ((a | b | c | d) < 0) return false;
    const uint32_t group = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    out[0] = static_cast<char>(group >> 16);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group);
  }
  const unsigned char* last = in + size - 4;
  int32_t group = 0;
  for (size_t k = 0; k < 4; ++k) {
    // Padding positions count as zero bits instead of being looked up, since '=' maps to -1.
    const int32_t value = k >= 4 - padding ? 0 : kBase64Values[last[k]];
    if (value < 0) return false;
    group = (group << 6) | value;
  }
  out[0] = static_cast<char>(group >> 16);
  if (padding < 2) out[1] = static_cast<char>(group >> 8);
  if (padding < 1) out[2] = static_cast<char>(group);
  // bytes takes the result only on success. Every failure returns after the clear above, which
  // leaves bytes empty.
  bytes.swap(decoded);
  return true;
}

}  // namespace aihost
