// Java and QN disagree on where the origin lies (Java: top left, y down;
// QN: bottom left, y up) and on how window texts are encoded (Java text
// travels as bytes in code page 1004, window texts are in the code page of
// the server's message queue). These functions bridge both.
#include <cstdint>
#include <cstring>
#include <optional>

#include "kovai/java_int.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_graphics.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"

namespace {

// The height of a window; a window whose position cannot be queried is
// taken as 0 high (the failure is reported).
LONG heightOf(HWND hwnd) {
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp)) {
    QN_ERROR();
    return 0;
  }
  return swp.cy;
}

// What the code-page translation gives a character the destination lacks.
constexpr UCHAR kSubstitute = 0x1A;

// The control bytes BS, TAB, LF, FF and CR end a run and are never translated.
bool endsRun(char c) { return c == '\0' || c == 8 || c == 9 || c == 10 || c == 12 || c == 13; }

ULONG queueCodePage() {
  ULONG cp = qnCodePage.load(std::memory_order_relaxed);
  if (cp == 0) {
    // Two threads meeting it at 0 both ask and store the same value.
    cp = WinQueryCp(WServer != nullptr ? WServer->hmq : NULLHANDLE);
    AWT_TRACE_MASK(AWT_MASK_SERVICE, "QN code page=%lu", (unsigned long)cp);
    qnCodePage.store(cp, std::memory_order_relaxed);
  }
  return cp;
}

// One character between two code pages. ASCII is common to every code page
// of the system and stays as it is. Null when the destination lacks the
// character; a failed translation is reported and keeps the character.
std::optional<UCHAR> translateChar(UCHAR ch, ULONG sCp, ULONG dCp) {
  if (ch < 0x80 || sCp == dCp) return ch;
  const UCHAR translated = WinCpTranslateChar(serverHab(), sCp, ch, dCp);
  if (translated == 0) {
    QN_ERROR();
    return ch;
  }
  if (translated == kSubstitute) return std::nullopt;
  return translated;
}

}  // namespace

extern "C" {

std::atomic<ULONG> qnCodePage{0};

LONG cnvY(HWND hwnd, LONG y) {
  AWT_ENTRY(AWT_MASK_SERVICE, "hwnd=%p,y=%li", asPointer(hwnd), (long)y);
  const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  if (parent == NULLHANDLE) {
    QN_ERROR();
    AWT_EXIT(2, "reply=%li", 0L);
    return 0;
  }
  const LONG reply = jint::sub(jint::sub(heightOf(parent), heightOf(hwnd)), y);
  AWT_EXIT(1, "reply=%li", (long)reply);
  return reply;
}

LONG grpY(HWND hwnd, LONG y) {
  AWT_ENTRY(AWT_MASK_SERVICE, "hwnd=%p,y=%li", asPointer(hwnd), (long)y);
  const LONG reply = jint::sub(jint::sub(heightOf(hwnd), y), 1);
  AWT_EXIT(1, "reply=%li", (long)reply);
  return reply;
}

void TopLevelOriginFixup(HWND hwnd, LONG *x, LONG *y) {
  AWT_ENTRY(AWT_MASK_SERVICE, "hwnd=%p,x=%li,y=%li", asPointer(hwnd), (long)*x, (long)*y);
  // A component directly in a top-level window is a child of its canvas,
  // which is a child of the client window carrying the frame record. Only
  // that grandparent level is looked at: nested containers are not shifted.
  // A failed read is reported: the component would land off by the insets.
  const ComponentData *self = liveRecordOf(hwnd);
  if (self == nullptr || isFrameRecord(self)) {
    AWT_EXIT_VOID(2);
    return;
  }
  const HWND parent = QUERY_WINDOW_AGAIN_ON_FAILURE(hwnd, QW_PARENT);
  const ComponentData *canvas = liveRecordOf(parent);
  if (canvas == nullptr || isFrameRecord(canvas)) {
    AWT_EXIT_VOID(3);
    return;
  }
  ComponentData *frame = liveRecordOf(QUERY_WINDOW_AGAIN_ON_FAILURE(parent, QW_PARENT));
  if (frame == nullptr || !isFrameRecord(frame)) {
    AWT_EXIT_VOID(4);
    return;
  }
  const FrameData *fd = frameDataOf(frame);
  AWT_TRACE("Origin before (%li,%li)", (long)*x, (long)*y);
  *x = jint::sub(*x, static_cast<LONG>(fd->left));
  *y = jint::sub(*y, static_cast<LONG>(fd->top));
  AWT_TRACE("Origin after (%li,%li)", (long)*x, (long)*y);
  AWT_EXIT_VOID(1);
}

char *translate(char *string, ULONG sCp, ULONG dCp) {
  AWT_ENTRY(AWT_MASK_SERVICE, "string=%p,sCp=%lu,dCp=%lu", static_cast<void *>(string), (unsigned long)sCp,
            (unsigned long)dCp);
  char *const result = string;
  const HAB hab = serverHab();
  char *const end = string + std::strlen(string);
  char *p = string;
  while (string < end) {
    while (!endsRun(*p)) ++p;
    const char saved = *p;
    *p = '\0';
    // In place, the run's terminator included; a translation that would
    // lengthen the run is cut at its own length.
    if (!WinCpTranslateString(hab, sCp, string, dCp, static_cast<ULONG>(p - string) + 1, string)) QN_ERROR();
    *p = saved;
    ++p;
    string = p;
  }
  AWT_EXIT(1, "reply=%p", static_cast<void *>(result));
  return result;
}

LONG StringLength(FontData *xo, const char *text) {
  AWT_ENTRY(AWT_MASK_SERVICE, "xo=%p,text=%p", static_cast<void *>(xo), static_cast<const void *>(text));
  LONG length = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p)
    length += xo->widths[*p];
  AWT_EXIT(1, "result=%li", (long)length);
  return length;
}

BOOL DrawString(GraphicData *xo, POINTL *ppointl, const char *text) {
  AWT_ENTRY(AWT_MASK_SERVICE, "xo=%p,ppointl=%p,text=%p", static_cast<void *>(xo),
            static_cast<void *>(ppointl), static_cast<const void *>(text));
  const std::size_t n = std::strlen(text);
  LONG *widths = static_cast<LONG *>(awtAlloc(n * sizeof(LONG)));
  if (widths == nullptr) {
    AWT_EXIT(2, "rc=%s", "false");
    return FALSE;
  }
  // Every character is placed by the font cache's width, not by the
  // device's own advance.
  for (std::size_t i = 0; i < n; ++i) widths[i] = xo->font->widths[static_cast<unsigned char>(text[i])];
  const BOOL rc = GpiCharStringPosAt(xo->hps, ppointl, nullptr, CHS_VECTOR, static_cast<LONG>(n), text,
                                     widths) != GPI_ERROR;
  if (!rc) QN_ERROR();
  awtFree(widths);
  AWT_EXIT(1, "rc=%s", rc ? "true" : "false");
  return rc;
}

char *java2qn(char *string) {
  AWT_ENTRY(AWT_MASK_SERVICE, "string=%p", static_cast<void *>(string));
  char *reply = translate(string, JAVA_CODEPAGE, queueCodePage());
  AWT_EXIT(1, "reply=%p", static_cast<void *>(reply));
  return reply;
}

char *qn2java(char *string) {
  AWT_ENTRY(AWT_MASK_SERVICE, "string=%p", static_cast<void *>(string));
  char *reply = translate(string, queueCodePage(), JAVA_CODEPAGE);
  AWT_EXIT(1, "reply=%p", static_cast<void *>(reply));
  return reply;
}

USHORT keyCharToJava(UCHAR ch) {
  AWT_ENTRY(AWT_MASK_SERVICE, "ch=%x", (unsigned)ch);
  const std::optional<UCHAR> java = translateChar(ch, queueCodePage(), JAVA_CODEPAGE);
  const USHORT reply = java.has_value() ? *java : 0;
  AWT_EXIT(1, "reply=%x", (unsigned)reply);
  return reply;
}

UCHAR keyCharToQN(UCHAR ch) {
  AWT_ENTRY(AWT_MASK_SERVICE, "ch=%x", (unsigned)ch);
  const UCHAR reply = translateChar(ch, JAVA_CODEPAGE, queueCodePage()).value_or(kSubstitute);
  AWT_EXIT(1, "reply=%x", (unsigned)reply);
  return reply;
}

}  // extern "C"
