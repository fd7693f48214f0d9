// Java text arguments of the drawing and measuring natives.
#include "velk/awt_java_text.h"

#include <cstdint>
#include <cstring>

#include "velk/awt_memory.h"

namespace {

// Tests a Java text argument for null and range, then copies it into a zero-terminated C string.
// checkJavaText has to come first, because javaTextBytes repeats none of its tests.
constexpr const char *kNullPointer = "java/lang/NullPointerException";
constexpr const char *kIndexOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";

}  // namespace

// Returns the exception class to throw, or null if the argument is usable. With 10 elements,
// offset 8 and length 2 pass, while length 3 reaches 11 and fails.
const char *checkJavaText(HObject *text, JavaTextKind kind, long offset, long length) {
  if (text == nullptr) return kNullPointer;
  // In 64 bits, so that offset + length cannot wrap.
  if (kind != JavaTextKind::String &&
      (offset < 0 || length < 0 ||
       static_cast<long long>(obj_length(text)) < static_cast<long long>(offset) + length))
    return kIndexOutOfBounds;
  return nullptr;
}

// The caller frees the result with awtFree; null means no memory. A String is converted whole,
// without regard to offset and length.
char *javaTextBytes(HObject *text, JavaTextKind kind, long offset, long length) {
  if (kind == JavaTextKind::String) {
    const int len = javaStringLength(text);
    char *buf = static_cast<char *>(awtAlloc(static_cast<std::size_t>(len) + 1));
    if (buf != nullptr) javaString2CString(text, buf, len + 1);
    return buf;
  }
  char *buf = static_cast<char *>(awtAlloc(static_cast<std::size_t>(length) + 1));
  if (buf == nullptr) return nullptr;
  if (kind == JavaTextKind::Chars) {
    const auto *chars = static_cast<const uint16_t *>(unhand(text)) + offset;
    // Only the low byte is kept: 0x0141 becomes 0x41.
    for (long i = 0; i < length; ++i) buf[i] = static_cast<char>(chars[i] & 0xFF);
  } else {
    std::memcpy(buf, static_cast<const int8_t *>(unhand(text)) + offset, static_cast<std::size_t>(length));
  }
  buf[length] = '\0';
  return buf;
}
