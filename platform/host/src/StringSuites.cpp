// The Unicode String and File Path suites: caller-owned strings and paths, UTF-8 inside, "/" as the
// separator.
#include <cstring>
#include <string_view>

#include "DocumentSuiteTables.h"
#include "DocumentsState.h"
#include "TextCoding.h"

namespace aihost {

namespace {

using State = Documents::State;

// Creates an empty object, registers it in the document state's object table under kind, and
// returns the table's handle cast to the suite's handle type.
template <class Object, class Handle>
AIErr newObject(const char* suiteName, Handle* handle, ObjectKind kind) {
  return onDocuments(suiteName, [&](State& state) -> AIErr {
    if (!handle) return kSPBadParameterError;
    *handle = reinterpret_cast<Handle>(state.objects.handOut(std::make_shared<Object>(), kind));
    return kSPNoError;
  });
}

AIErr disposeObject(const char* suiteName, const void* handle, ObjectKind kind, const char* where) {
  // Disposing a null handle succeeds without calling onDocuments.
  if (!handle) return kSPNoError;
  return onDocuments(suiteName, [&](State& state) -> AIErr {
    // A negative result from release marks a handle it did not accept for this kind.
    return state.objects.release(handle, kind, where) < 0 ? kSPBadParameterError : kSPNoError;
  });
}

// A null handle is answered with null here; otherwise the object table looks it up as the given
// kind.
UnicodeStringObject* text(State& state, AIUnicodeStringRef string, const char* where) {
  return string ? state.objects.use<UnicodeStringObject>(string, ObjectKind::UnicodeString, where) : nullptr;
}

FilePathObject* path(State& state, AIFilePathRef file, const char* where) {
  return file ? state.objects.use<FilePathObject>(file, ObjectKind::FilePath, where) : nullptr;
}

// ---- Unicode String suite ----

AIErr newString(AIUnicodeStringRef* string) {
  return newObject<UnicodeStringObject>(kAIUnicodeStringSuite, string, ObjectKind::UnicodeString);
}

AIErr disposeString(AIUnicodeStringRef string) {
  return disposeObject(kAIUnicodeStringSuite, string, ObjectKind::UnicodeString, "AI Unicode String Suite Dispose");
}

AIErr setFromBytes(AIUnicodeStringRef string, const char* bytes, int32_t length, int32_t encoding) {
  return onDocuments(kAIUnicodeStringSuite, [&](State& state) -> AIErr {
    UnicodeStringObject* target = text(state, string, "AI Unicode String Suite SetFromBytes");
    // A length of -1 means NUL-terminated bytes. Null bytes are allowed only with length 0, which
    // stores an empty string.
    if (!target || length < -1 || (!bytes && length != 0)) return kSPBadParameterError;
    // Only these two encodings are accepted, and both are taken as UTF-8 bytes, which must then
    // validate.
    if (encoding != kAIUTF8Encoding && encoding != kAIPlatformEncoding) return kSPBadParameterError;
    // An explicit length takes exactly that many bytes; for example, length 3 over "abcdef" stores
    // "abc".
    const std::string utf8 = length == -1 ? std::string(bytes) : std::string(bytes ? bytes : "", static_cast<size_t>(length));
    if (!isValidUtf8(utf8)) return kSPBadParameterError;
    // Assigned only after validation, so a rejected call leaves the string unchanged.
    target->utf8 = utf8;
    return kSPNoError;
  });
}

// Runs work(first, second) for a function of two Unicode strings.
template <class Work>
AIErr withTwoStrings(AIUnicodeStringRef first, AIUnicodeStringRef second, const char* where, Work work) {
  return onDocuments(kAIUnicodeStringSuite, [&](State& state) -> AIErr {
    UnicodeStringObject* a = text(state, first, where);
    UnicodeStringObject* b = text(state, second, where);
    // Both handles must resolve; a null or unknown handle fails the call before work runs.
    return a && b ? work(a->utf8, b->utf8) : kSPBadParameterError;
  });
}

AIErr copyString(AIUnicodeStringRef dest, AIUnicodeStringRef src) {
  // dest and src may be the same handle, in which case the string is left as it was.
  return withTwoStrings(dest, src, "AI Unicode String Suite Copy", [](std::string& target, const std::string& source) {
    target = source;
    return kSPNoError;
  });
}

AIErr appendString(AIUnicodeStringRef dest, AIUnicodeStringRef src) {
  return withTwoStrings(dest, src, "AI Unicode String Suite Append", [](std::string& target, const std::string& source) {
    target += std::string(source);  // a copy first: src may be dest
    return kSPNoError;
  });
}

AIErr compareStrings(AIUnicodeStringRef a, AIUnicodeStringRef b, int32_t* result) {
  return withTwoStrings(a, b, "AI Unicode String Suite Compare", [&](const std::string& first, const std::string& second) {
    if (!result) return kSPBadParameterError;
    // Byte order of UTF-8 is code point order.
    const int order = first.compare(second);
    *result = order < 0 ? -1 : order > 0 ? 1 : 0;
    return kSPNoError;
  });
}

AIErr getUTF8(AIUnicodeStringRef string, const char** bytes, int32_t* length) {
  return onDocuments(kAIUnicodeStringSuite, [&](State& state) -> AIErr {
    UnicodeStringObject* source = text(state, string, "AI Unicode String Suite GetUTF8");
    if (!source || !bytes || !length) return kSPBadParameterError;
    *bytes = source->utf8.c_str();
    *length = static_cast<int32_t>(source->utf8.size());
    return kSPNoError;
  });
}

AIErr stringLength(AIUnicodeStringRef string, int32_t* length) {
  return onDocuments(kAIUnicodeStringSuite, [&](State& state) -> AIErr {
    UnicodeStringObject* source = text(state, string, "AI Unicode String Suite Length");
    if (!source || !length) return kSPBadParameterError;
    *length = static_cast<int32_t>(utf8CodePointCount(source->utf8));
    return kSPNoError;
  });
}

// ---- File Path suite ----

std::string_view withoutTrailingSeparators(std::string_view text) {
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  return text;
}

std::string lastComponent(const std::string& text) {
  const std::string_view trimmed = withoutTrailingSeparators(text);
  // The root has no last component. Otherwise the text after the last separator is returned, so
  // "a/b/" gives "b" and "name" gives "name".
  if (trimmed == "/") return "";
  const size_t separator = trimmed.rfind('/');
  return std::string(separator == std::string_view::npos ? trimmed : trimmed.substr(separator + 1));
}

std::string parentOf(const std::string& text) {
  const std::string_view trimmed = withoutTrailingSeparators(text);
  const size_t separator = trimmed.rfind('/');
  // No separator means no parent, so "name" gives an empty string. "/a" gives "/", "a/b/" gives
  // "a", and "/" is its own parent.
  if (separator == std::string_view::npos) return "";
  return separator == 0 ? "/" : std::string(trimmed.substr(0, separator));
}

AIErr newPath(AIFilePathRef* file) { return newObject<FilePathObject>(kAIFilePathSuite, file, ObjectKind::FilePath); }

AIErr disposePath(AIFilePathRef file) {
  return disposeObject(kAIFilePathSuite, file, ObjectKind::FilePath, "AI File Path Suite Dispose");
}

AIErr setFromUTF8(AIFilePathRef file, const char* utf8) {
  return onDocuments(kAIFilePathSuite, [&](State& state) -> AIErr {
    FilePathObject* target = path(state, file, "AI File Path Suite SetFromUTF8");
    // The whole path must be valid UTF-8; separators and components are not otherwise checked.
    if (!target || !utf8 || !isValidUtf8(utf8)) return kSPBadParameterError;
    target->utf8 = utf8;
    return kSPNoError;
  });
}

AIErr addComponent(AIUnicodeStringRef name, AIFilePathRef file) {
  return onDocuments(kAIFilePathSuite, [&](State& state) -> AIErr {
    const char* where = "AI File Path Suite AddComponent";
    UnicodeStringObject* component = text(state, name, where);
    FilePathObject* target = path(state, file, where);
    if (!component || !target) return kSPBadParameterError;
    // A separator is added only between a non-empty path and the component: empty plus "b" gives
    // "b", "/" plus "b" gives "/b", and "/a" plus "b" gives "/a/b".
    if (!target->utf8.empty() && target->utf8.back() != '/') target->utf8 += '/';
    target->utf8 += component->utf8;
    return kSPNoError;
  });
}

// Puts part(path) into result, for the functions that take a displayName flag (which must be false).
template <class Part>
AIErr pathPart(AIFilePathRef file, AIBoolean displayName, AIUnicodeStringRef result, const char* where, Part part) {
  return onDocuments(kAIFilePathSuite, [&](State& state) -> AIErr {
    FilePathObject* source = path(state, file, where);
    UnicodeStringObject* target = text(state, result, where);
    // The displayName flag is checked only once both handles resolve.
    if (!source || !target) return kSPBadParameterError;
    if (displayName) {
      state.host.recordProblem(std::string(where) + ": displayName must be false");
      return kSPBadParameterError;
    }
    target->utf8 = part(source->utf8);
    return kSPNoError;
  });
}

AIErr getFileName(AIFilePathRef file, AIBoolean displayName, AIUnicodeStringRef name) {
  return pathPart(file, displayName, name, "AI File Path Suite GetFileName", &lastComponent);
}

AIErr getFileNameNoExt(AIFilePathRef file, AIUnicodeStringRef name) {
  // Passes 0 because this function has no displayName flag.
  return pathPart(file, 0, name, "AI File Path Suite GetFileNameNoExt", [](const std::string& text) {
    const std::string component = lastComponent(text);
    const size_t dot = component.rfind('.');
    // Only the last extension is removed, and a leading dot does not start one: "a.tar.gz" gives
    // "a.tar", and ".profile" stays whole.
    return dot == std::string::npos || dot == 0 ? component : component.substr(0, dot);
  });
}

AIErr getFullPath(AIFilePathRef file, AIBoolean displayName, AIUnicodeStringRef result) {
  // The stored text is returned as it is, including any trailing separators.
  return pathPart(file, displayName, result, "AI File Path Suite GetFullPath",
                  [](const std::string& text) { return text; });
}

AIErr getParent(AIFilePathRef file, AIFilePathRef parent) {
  return onDocuments(kAIFilePathSuite, [&](State& state) -> AIErr {
    const char* where = "AI File Path Suite GetParent";
    FilePathObject* source = path(state, file, where);
    FilePathObject* target = path(state, parent, where);
    if (!source || !target) return kSPBadParameterError;
    // parentOf builds a new string from source before the assignment, so file and parent may be
    // the same handle.
    target->utf8 = parentOf(source->utf8);
    return kSPNoError;
  });
}

}  // namespace

const AIUnicodeStringSuite* unicodeStringSuiteTable() {
  // The table is brace-initialized by position, so this order must match the suite struct's field
  // order.
  static const AIUnicodeStringSuite suite = {&newString,      &disposeString, &setFromBytes, &copyString,
                                             &appendString,   &compareStrings, &getUTF8,     &stringLength};
  return &suite;
}

const AIFilePathSuite* filePathSuiteTable() {
  // The table is value-initialized first, so any field not assigned below stays zero.
  static const AIFilePathSuite suite = [] {
    AIFilePathSuite table{};
    table.New = &newPath;
    table.Dispose = &disposePath;
    table.SetFromUTF8 = &setFromUTF8;
    table.AddComponent = &addComponent;
    table.GetFileName = &getFileName;
    table.GetFileNameNoExt = &getFileNameNoExt;
    table.GetFullPath = &getFullPath;
    table.GetParent = &getParent;
    return table;
  }();
  return &suite;
}

}  // namespace aihost
