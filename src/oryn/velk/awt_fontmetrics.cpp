// The natives of velk.awt.oryn.OrynFontMetrics: a Java font-metrics object
// filled from the font's native description, and text measured with its
// width table. They run on the calling Java thread inside the server lock.
#include <cstdint>
#include <cstring>

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/java_records.h"
#include "velk/libstubs.h"

namespace {

constexpr const char *kNullPointer = "java/lang/NullPointerException";
constexpr const char *kOutOfMemory = "java/lang/OutOfMemoryError";
constexpr const char *kIndexOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";

Classvelk_awt_oryn_OrynFontMetrics *fieldsOf(HObject *self) {
  return unhandAs<Classvelk_awt_oryn_OrynFontMetrics>(self);
}

// The description of the metrics object's font, null when it has none.
FontData *fontDataOf(HObject *self) {
  HObject *font = fieldsOf(self)->font;
  if (font == nullptr) return nullptr;
  return reinterpret_cast<FontData *>(unhandAs<Classjava_awt_Font>(font)->pData.load());
}

enum class ArrayKind { Chars, Bytes };

// The width of len elements of a char[] (low bytes) or byte[] from off.
long arrayWidth(HObject *self, HObject *str, long off, long len, ArrayKind kind) {
  if (str == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    return 0;
  }
  // In 64 bits, so that off + len cannot wrap.
  if (off < 0 || len < 0 || static_cast<long long>(obj_length(str)) < static_cast<long long>(off) + len) {
    AwtSignal(kIndexOutOfBounds, nullptr);
    return 0;
  }
  FontData *fd = fontDataOf(self);
  if (fd == nullptr) return 0;
  char *text = static_cast<char *>(awtAlloc(static_cast<std::size_t>(len) + 1));
  if (text == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    return 0;
  }
  if (kind == ArrayKind::Chars) {
    const auto *chars = static_cast<const uint16_t *>(unhand(str)) + off;
    for (long i = 0; i < len; ++i) text[i] = static_cast<char>(chars[i] & 0xFF);
  } else {
    std::memcpy(text, static_cast<const int8_t *>(unhand(str)) + off, static_cast<std::size_t>(len));
  }
  text[len] = '\0';
  const long width = StringLength(fd, text);
  awtFree(text);
  return width;
}

}  // namespace

extern "C" {

void velk_awt_oryn_OrynFontMetrics_init(HObject *self) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p", P(self));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (self == nullptr || fieldsOf(self)->font == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  // The window-system calls below want an anchor block on this thread.
  (void)threadGetValue(2);
  Classvelk_awt_oryn_OrynFontMetrics *fm = fieldsOf(self);
  HObject *widths = ArrayAlloc(T_INT, 256);
  if (widths == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    AWT_EXIT_VOID(4);
    return;
  }
  fm->widths = widths;
  if (unhandAs<Classjava_awt_Font>(fm->font)->pData == 0) {
    if (const char *e = InternalCreateFont(fm->font)) {
      AwtSignal(e, nullptr);
      AWT_EXIT_VOID(5);
      return;
    }
  }
  const FontData *fd = fontDataOf(self);

  const HPS hps = WinGetPS(HWND_DESKTOP);
  if (hps == NULLHANDLE) QN_ERROR();
  SELECT_GRAPHICS_FONT(hps, fd);
  FONTMETRICS metrics{};
  if (!GpiQueryFontMetrics(hps, sizeof metrics, &metrics)) QN_ERROR();
  fm->ascent = metrics.lMaxAscender;
  fm->descent = metrics.lMaxDescender;
  fm->leading = 1;
  fm->height = fm->ascent + fm->descent + fm->leading;
  fm->maxAscent = fm->ascent;
  fm->maxDescent = fm->descent;
  fm->maxHeight = fm->maxAscent + fm->maxDescent + fm->leading;
  fm->maxAdvance = metrics.lMaxCharInc;
  AWT_TRACE("ascent     = %li", (long)fm->ascent);
  AWT_TRACE("descent    = %li", (long)fm->descent);
  AWT_TRACE("leading    = %li", (long)fm->leading);
  AWT_TRACE("height     = %li", (long)fm->height);
  AWT_TRACE("maxAscent  = %li", (long)fm->maxAscent);
  AWT_TRACE("maxDescent = %li", (long)fm->maxDescent);
  AWT_TRACE("maxHeight  = %li", (long)fm->maxHeight);
  AWT_TRACE("maxAdvance = %li", (long)fm->maxAdvance);

  auto *elements = static_cast<int32_t *>(unhand(widths));
  for (int c = 0; c < 256; ++c) elements[c] = fd->widths[c];
  if (!WinReleasePS(hps)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

long velk_awt_oryn_OrynFontMetrics_stringWidth(HObject *self, HObject *str) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,str=%p", P(self), P(str));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT(2, "reply=%li", 0L);
    return 0;
  }
  if (str == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT(3, "reply=%li", 0L);
    return 0;
  }
  FontData *fd = fontDataOf(self);
  if (fd == nullptr) {
    AWT_EXIT(4, "reply=%li", 0L);
    return 0;
  }
  const int len = javaStringLength(str);
  char *text = static_cast<char *>(awtAlloc(static_cast<std::size_t>(len) + 1));
  if (text == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    AWT_EXIT(5, "reply=%li", 0L);
    return 0;
  }
  javaString2CString(str, text, len + 1);
  // The bytes are measured as they are drawn: presentation spaces draw Java
  // text in its own code page, and the width table is indexed by it.
  const long width = StringLength(fd, text);
  awtFree(text);
  AWT_EXIT(1, "reply=%li", width);
  return width;
}

long velk_awt_oryn_OrynFontMetrics_charsWidth(HObject *self, HObject *str, long off, long len) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,str=%p,off=%li,len=%li", P(self), P(str), off, len);
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT(2, "reply=%li", 0L);
    return 0;
  }
  const long width = arrayWidth(self, str, off, len, ArrayKind::Chars);
  AWT_EXIT(1, "reply=%li", width);
  return width;
}

long velk_awt_oryn_OrynFontMetrics_bytesWidth(HObject *self, HObject *str, long off, long len) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,str=%p,off=%li,len=%li", P(self), P(str), off, len);
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT(2, "reply=%li", 0L);
    return 0;
  }
  const long width = arrayWidth(self, str, off, len, ArrayKind::Bytes);
  AWT_EXIT(1, "reply=%li", width);
  return width;
}

}  // extern "C"
