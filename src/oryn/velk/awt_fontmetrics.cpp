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
#include "velk/awt_java_text.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/java_records.h"
#include "velk/libstubs.h"

namespace {

constexpr const char *kNullPointer = "java/lang/NullPointerException";
constexpr const char *kOutOfMemory = "java/lang/OutOfMemoryError";

Classvelk_awt_oryn_OrynFontMetrics *fieldsOf(HObject *self) {
  return unhandAs<Classvelk_awt_oryn_OrynFontMetrics>(self);
}

// The description of the metrics object's font, null when it has none.
FontData *fontDataOf(HObject *self) {
  HObject *font = fieldsOf(self)->font;
  if (font == nullptr) return nullptr;
  return reinterpret_cast<FontData *>(unhandAs<Classjava_awt_Font>(font)->pData.load());
}

// The width of a text argument with the metrics object's font; 0 when it
// has none, or after raising what the argument calls for.
long textWidth(HObject *self, HObject *text, JavaTextKind kind, long offset, long length) {
  if (const char *e = checkJavaText(text, kind, offset, length)) {
    AwtSignal(e, nullptr);
    return 0;
  }
  FontData *fd = fontDataOf(self);
  if (fd == nullptr) return 0;
  char *bytes = javaTextBytes(text, kind, offset, length);
  if (bytes == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    return 0;
  }
  const long width = StringLength(fd, bytes);
  awtFree(bytes);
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
  // The bytes are measured as they are drawn: presentation spaces draw Java
  // text in its own code page, and the width table is indexed by it.
  const long width = textWidth(self, str, JavaTextKind::String, 0, 0);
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
  const long width = textWidth(self, str, JavaTextKind::Chars, off, len);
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
  const long width = textWidth(self, str, JavaTextKind::Bytes, off, len);
  AWT_EXIT(1, "reply=%li", width);
  return width;
}

}  // extern "C"
