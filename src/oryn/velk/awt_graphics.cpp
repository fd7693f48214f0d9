// The native side of velk.awt.oryn.OrynGraphics: graphics records for
// component windows, their colour, paint and XOR mode, clip and font, the
// transform from Java to presentation-space coordinates, copyArea, and the
// drawing primitives.
//
// Creation and copyArea run on the server thread (marshalled); everything
// else runs on the calling Java thread inside the server lock, so Java
// threads may draw into one PS one after the other but never at once.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_graphics.h"
#include "velk/awt_image.h"
#include "velk/awt_java_text.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/java_records.h"
#include "velk/libstubs.h"

namespace {

constexpr const char *kNullPointer = "java/lang/NullPointerException";
constexpr const char *kOutOfMemory = "java/lang/OutOfMemoryError";
constexpr const char *kIllegalArgument = "java/lang/IllegalArgumentException";

// Arc sizes are given as full diameters and halved by this multiplier.
constexpr FIXED kHalf = 0x8000;

Classvelk_awt_oryn_OrynGraphics *fieldsOf(HObject *self) {
  return unhandAs<Classvelk_awt_oryn_OrynGraphics>(self);
}

// The low 24 bits of a java.awt.Color's value.
LONG rgbOf(HObject *color) {
  return static_cast<LONG>(static_cast<ULONG>(unhandAs<Classjava_awt_Color>(color)->value) & 0xFFFFFFu);
}

// A Java int computed in a wider type, back to 32 bits as Java wraps it.
LONG javaInt(long v) { return static_cast<LONG>(static_cast<uint32_t>(v)); }

LONG pastEnd(LONG v) { return v == std::numeric_limits<LONG>::max() ? v : v + 1; }

// Java angles as FIXED degrees: the integer part is the angle's low 16 bits.
FIXED fixedDegrees(long angle) {
  return static_cast<FIXED>(static_cast<uint32_t>(static_cast<uint16_t>(angle)) << 16);
}

// Every PS made here takes colours as 0x00RRGGBB.
void setRgbMode(HPS hps) {
  if (!GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr)) QN_ERROR();
}

// The background colour of a window (its own presentation parameter or an
// owner's); black when there is none.
LONG backgroundOf(HWND hwnd) {
  LONG rgb = 0;
  if (hwnd != NULLHANDLE) {
    ULONG found = 0;
    WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, &found, sizeof rgb, &rgb, 0);
  }
  return rgb & 0xFFFFFF;
}

// The FrameData of the top-level window whose canvas a window graphics
// draws into, null for any other window and for image graphics. A failed
// read is reported: the drawing would be off by the frame's insets.
const FrameData *frameAround(const GraphicRecord *rec) {
  if (rec == nullptr || rec->gd.hwndParent == NULLHANDLE) return nullptr;
  const HWND parent = WinQueryWindow(rec->gd.hwndParent, QW_PARENT);
  if (parent == NULLHANDLE) return nullptr;
  ComponentData *xc = liveRecordOf(parent);
  if (xc == nullptr || !isFrameRecord(xc)) return nullptr;
  return frameDataOf(xc);
}

// A fresh zeroed record stored in self.pData; null when there is no memory.
GraphicRecord *newRecord(HObject *self) {
  auto *rec = static_cast<GraphicRecord *>(awtAlloc(sizeof(GraphicRecord)));
  fieldsOf(self)->pData = reinterpret_cast<intptr_t>(rec);
  if (rec != nullptr) rec->cd.objectType = OBJTYPE_GRAPHICS;
  return rec;
}

// Window graphics for the client window of a peer. Null, or the exception
// class to raise.
const char *createWindowGraphics(HObject *self, HObject *canvas) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,canvas=%p", P(self), P(canvas));
  if (canvas == nullptr || unhandAs<Classvelk_awt_oryn_MComponentPeer>(canvas)->pData == 0) {
    AWT_EXIT(2, "reply=%s", kNullPointer);
    return kNullPointer;
  }
  auto *xc =
      reinterpret_cast<ComponentData *>(unhandAs<Classvelk_awt_oryn_MComponentPeer>(canvas)->pData.load());
  const HWND window = getClient(xc);
  GraphicRecord *rec = newRecord(self);
  if (rec == nullptr) {
    AWT_EXIT(3, "reply=%s", kOutOfMemory);
    return kOutOfMemory;
  }
  const HPS hps = WinGetPS(window);
  if (hps == NULLHANDLE) QN_ERROR();
  if (!GpiSetCp(hps, JAVA_CODEPAGE)) QN_ERROR();
  // Until Java sets a foreground the PS draws in the window's background.
  const LONG rgb = backgroundOf(window);
  setRgbMode(hps);
  if (!GpiSetColor(hps, rgb)) QN_ERROR();

  rec->cd.hjava = self;
  rec->gd.hps = hps;
  rec->gd.hwndParent = window;
  rec->gd.canvas = canvas;
  rec->gd.xorMode = FALSE;
  rec->gd.xorColor = 0xFFFFFF;
  AWT_EXIT(1, "reply=%p", P(rec));
  return nullptr;
}

// Image graphics on a memory PS that belongs to an image.
const char *createImageGraphics(HObject *self, HPS hps) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,hps=%p", P(self), asPointer(hps));
  GraphicRecord *rec = newRecord(self);
  if (rec == nullptr) {
    AWT_EXIT(2, "reply=%s", kOutOfMemory);
    return kOutOfMemory;
  }
  rec->gd.hps = hps;
  setRgbMode(hps);
  AWT_EXIT(1, "reply=%p", P(rec));
  return nullptr;
}

// Points of a Java rectangle in the PS: corners x .. x+w-1 and y .. y+h-1.
// The entry checks of a native that draws through its graphics record:
// without the server lock (exit 2) or a record (exit 3) the native returns
// at once. The exits are traced under the calling native's name.
GraphicRecord *lockedRecordOf(const AwtTrace &awt_trace_, const AwtServerLock &lock, HObject *self) {
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return nullptr;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(3);
    return nullptr;
  }
  return rec;
}

RECTL psRect(HObject *self, GraphicData *gd, long x, long y, long w, long h) {
  RECTL r;
  r.xLeft = TX(self, javaInt(x));
  r.yTop = grpY2(gd, TY(self, javaInt(y - 1)));
  r.xRight = TX(self, javaInt(x + w));
  r.yBottom = grpY2(gd, TY(self, javaInt(y + h - 1)));
  return r;
}

POINTL psPoint(HObject *self, GraphicData *gd, long x, long y) {
  return POINTL{TX(self, javaInt(x)), grpY2(gd, TY(self, javaInt(y)))};
}

// ---- rectangles, arcs, polygons, text (the drawing primitives) ---------------

// How a plain filled rectangle meets the pels under it: as the graphics'
// mode says (XORed in XOR mode), or always painted over (clearRect, which
// puts the background back whatever the mode).
enum class FillMix { FollowMode, Overpaint };

// Every rectangle kind; control DRO_OUTLINE or DRO_OUTLINEFILL. Java's
// rectangles: an outline of width w covers w + 1 columns, a fill w columns.
void rectangle(HObject *self, long x, long y, long w, long h, long arcWidth, long arcHeight, LONG control,
               FillMix mix) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,arcWidth=%li,arcHeight=%li,control=%li",
            P(self), x, y, w, h, arcWidth, arcHeight, (long)control);
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  GraphicData *gd = &rec->gd;
  if (control == DRO_OUTLINEFILL) {
    // An empty fill covers nothing; without this a width of 0 would still
    // cover the two columns x - 1 and x.
    if (w <= 0 || h <= 0) {
      AWT_EXIT_VOID(3);
      return;
    }
    --w;
    --h;
  }
  POINTL p1 = psPoint(self, gd, x, y);
  POINTL p2 = psPoint(self, gd, x + w, y + h);
  if (control == DRO_OUTLINEFILL && (arcWidth == 0 || arcHeight == 0)) {
    POINTL pts[4];
    pts[0] = POINTL{std::min(p1.x, p2.x), std::min(p1.y, p2.y)};
    pts[1] = POINTL{std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
    pts[2] = pts[0];
    // The blit's far corner is exclusive; at the very end of the range
    // the last pel is left out rather than the corner wrapped around.
    pts[3] = POINTL{pastEnd(pts[1].x), pastEnd(pts[1].y)};
    // A blit does not go through the mix: in XOR mode the pattern is
    // XORed in, as every other primitive is drawn then.
    const LONG rop = gd->xorMode && mix == FillMix::FollowMode ? ROP_PATINVERT : ROP_PATCOPY;
    if (GpiWCBitBlt(gd->hps, NULLHANDLE, 4, pts, rop, BBO_OR) == GPI_ERROR) QN_ERROR();
  } else {
    if (!GpiMove(gd->hps, &p1)) QN_ERROR();
    if (GpiBox(gd->hps, control, &p2, javaInt(arcWidth), javaInt(arcHeight)) == GPI_ERROR) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

// Whether a figure is drawn as its outline or filled.
enum class Figure { Outline, Filled };

// drawArc and fillArc; endAngle is the angular extent (negative:
// clockwise), not an end position.
void arc(HObject *self, long x, long y, long w, long h, long startAngle, long endAngle, Figure figure) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,startAngle=%li,endAngle=%li", P(self), x, y, w,
            h, startAngle, endAngle);
  // In 64 bits: the magnitude of the smallest int does not fit in an int.
  long long sweep = std::llabs(static_cast<long long>(endAngle));
  if (sweep > 360) sweep = 360;
  long long start = startAngle;
  if (std::llabs(start) > 360) start %= 360;
  AWT_TRACE("Normalised angles: startAngle=%li,sweep=%lu", (long)start, (unsigned long)sweep);
  if (start < 0) start += 360;
  if (endAngle < 0) {
    start -= sweep;
    if (start < 0) start += 360;
  }
  AWT_TRACE("+ve angles: startAngle=%li,sweep=%lu", (long)start, (unsigned long)sweep);

  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  GraphicData *gd = &rec->gd;
  const HPS hps = gd->hps;
  if (figure == Figure::Filled) {
    --w;
    --h;
  }
  ARCPARAMS params{javaInt(w), javaInt(h), 0, 0};
  if (!GpiSetArcParams(hps, &params)) QN_ERROR();
  POINTL centre = psPoint(self, gd, x + w / 2, y + (h + 1) / 2);
  const FIXED fxStart = fixedDegrees(static_cast<long>(start));
  const FIXED fxSweep = fixedDegrees(static_cast<long>(sweep));
  if (figure == Figure::Outline) {
    // A sweep of 0 with invisible lines only moves to the arc's start.
    const LONG lineType = GpiQueryLineType(hps);
    if (!GpiSetLineType(hps, LINETYPE_INVISIBLE)) QN_ERROR();
    if (GpiPartialArc(hps, &centre, kHalf, fxStart, 0) == GPI_ERROR) QN_ERROR();
    if (!GpiSetLineType(hps, lineType)) QN_ERROR();
    if (GpiPartialArc(hps, &centre, kHalf, fxStart, fxSweep) == GPI_ERROR) QN_ERROR();
  } else {
    // A pie slice: the radius to the start, the arc, the line back.
    if (!GpiMove(hps, &centre)) QN_ERROR();
    if (!GpiBeginArea(hps, BA_NOBOUNDARY | BA_ALTERNATE)) QN_ERROR();
    if (GpiPartialArc(hps, &centre, kHalf, fxStart, fxSweep) == GPI_ERROR) QN_ERROR();
    if (GpiLine(hps, &centre) == GPI_ERROR) QN_ERROR();
    if (GpiEndArea(hps) == GPI_ERROR) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

// The points buffer shared by every graphics: it only grows and is never
// freed. Used only under the server lock.
POINTL *points = nullptr;
ULONG pointsCapacity = 0;

// Fills the points buffer with the transformed polygon. Null, or the
// exception class to raise (nothing is to be drawn then).
const char *transform_points(HObject *self, HObject *xpoints, HObject *ypoints, long npoints) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,xpoints=%p,ypoints=%p,npoints=%li", P(self), P(xpoints), P(ypoints),
            npoints);
  // A negative count is as wrong as one beyond the arrays.
  if (npoints < 0 || npoints > obj_length(xpoints) || npoints > obj_length(ypoints)) {
    AWT_EXIT(2, "reply=%s", kIllegalArgument);
    return kIllegalArgument;
  }
  const auto n = static_cast<ULONG>(npoints);
  if (pointsCapacity < n) {
    awtFree(points);
    points = static_cast<POINTL *>(awtAlloc(static_cast<std::size_t>(n) * sizeof(POINTL)));
    if (points == nullptr) {
      pointsCapacity = 0;
      AWT_EXIT(3, "reply=%s", kOutOfMemory);
      return kOutOfMemory;
    }
    pointsCapacity = n;
    AWT_TRACE("Points memory block extended to %lu entries", (unsigned long)n);
  }
  GraphicRecord *rec = graphicRecordOf(self);
  GraphicData *gd = rec != nullptr ? &rec->gd : nullptr;
  const auto *xs = static_cast<const int32_t *>(unhand(xpoints));
  const auto *ys = static_cast<const int32_t *>(unhand(ypoints));
  for (ULONG i = 0; i < n; ++i) points[i] = POINTL{TX(self, xs[i]), grpY2(gd, TY(self, ys[i]))};
  AWT_EXIT(1, "reply=%p", P(points));
  return nullptr;
}

void polygon(HObject *self, HObject *xpoints, HObject *ypoints, long npoints, Figure figure) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,xpoints=%p,ypoints=%p,npoints=%li", P(self), P(xpoints), P(ypoints),
            npoints);
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (xpoints == nullptr || ypoints == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  if (const char *e = transform_points(self, xpoints, ypoints, npoints)) {
    AwtSignal(e, nullptr);
    AWT_EXIT_VOID(4);
    return;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  // No points: nothing to draw (and none in the buffer to start from).
  if (rec == nullptr || npoints == 0) {
    AWT_EXIT_VOID(5);
    return;
  }
  const HPS hps = rec->gd.hps;
  const bool fill = figure == Figure::Filled;
  if (!GpiMove(hps, &points[0])) QN_ERROR();
  if (fill && !GpiBeginArea(hps, BA_NOBOUNDARY | BA_ALTERNATE)) QN_ERROR();
  if (GpiPolyLine(hps, javaInt(npoints), points) == GPI_ERROR) QN_ERROR();
  if (fill && GpiEndArea(hps) == GPI_ERROR) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void drawText(HObject *self, HObject *text, JavaTextKind kind, long offset, long length, long x, long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (const char *e = checkJavaText(text, kind, offset, length)) {
    AwtSignal(e, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(4);
    return;
  }
  char *bytes = javaTextBytes(text, kind, offset, length);
  if (bytes == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    AWT_EXIT_VOID(5);
    return;
  }
  POINTL start = psPoint(self, &rec->gd, x, y);
  // The characters are placed by the widths of the current font; with none
  // selected yet there is nothing to place them by.
  if (rec->gd.font != nullptr)
    DrawString(&rec->gd, &start, bytes);
  else
    AWT_TRACE("No font selected: text not drawn");
  awtFree(bytes);
  AWT_EXIT_VOID(1);
}

// The width variants: the draw first (with its own hold of the lock), then
// the measurement under the lock again.
long drawTextWidth(HObject *self, HObject *text, JavaTextKind kind, long offset, long length, long x,
                   long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  drawText(self, text, kind, offset, length, x, y);
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT(2, "reply=%li", 0L);
    return 0;
  }
  if (const char *e = checkJavaText(text, kind, offset, length)) {
    AwtSignal(e, nullptr);
    AWT_EXIT(3, "reply=%li", 0L);
    return 0;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT(4, "reply=%li", 0L);
    return 0;
  }
  char *bytes = javaTextBytes(text, kind, offset, length);
  if (bytes == nullptr) {
    AwtSignal(kOutOfMemory, nullptr);
    AWT_EXIT(5, "reply=%li", 0L);
    return 0;
  }
  const long width = rec->gd.font != nullptr ? StringLength(rec->gd.font, bytes) : 0;
  awtFree(bytes);
  AWT_EXIT(1, "reply=%li", width);
  return width;
}

}  // namespace

extern "C" {

GraphicRecord *graphicRecordOf(HObject *self) {
  if (self == nullptr) return nullptr;
  return reinterpret_cast<GraphicRecord *>(fieldsOf(self)->pData.load());
}

// ---- coordinates ------------------------------------------------------------------

LONG TX(HObject *self, LONG x) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li", P(self), (long)x);
  long v = x;
  if (const FrameData *fd = frameAround(graphicRecordOf(self))) v -= static_cast<long>(fd->left);
  v += fieldsOf(self)->originX;
  const LONG reply = javaInt(v);
  AWT_EXIT(1, "reply=%li", (long)reply);
  return reply;
}

LONG TY(HObject *self, LONG y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,y=%li", P(self), (long)y);
  long v = y;
  if (const FrameData *fd = frameAround(graphicRecordOf(self))) v -= static_cast<long>(fd->top);
  v += fieldsOf(self)->originY;
  const LONG reply = javaInt(v);
  AWT_EXIT(1, "reply=%li", (long)reply);
  return reply;
}

LONG grpY2(GraphicData *gd, LONG y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "gd=%p,y=%li", P(gd), (long)y);
  LONG reply = 0;
  if (gd != nullptr && gd->hwndParent != NULLHANDLE) {
    reply = grpY(gd->hwndParent, y);
  } else if (gd != nullptr && gd->hps != NULLHANDLE) {
    SIZEL size{};
    if (GpiQueryPS(gd->hps, &size) == GPI_ERROR) QN_ERROR();
    reply = javaInt(static_cast<long>(size.cy) - y - 1);
  }
  AWT_EXIT(1, "reply=%li", (long)reply);
  return reply;
}

LONG XORcolor(GraphicData *gd, LONG colour1, LONG colour2) {
  AWT_ENTRY(AWT_MASK_NATIVE, "gd=%p,colour1=%lx,colour2=%lx", P(gd), (long)colour1, (long)colour2);
  const HAB hab = threadGetValue(2);
  // Only the driver name of the five open-data items counts for a memory DC.
  char driver[] = "DISPLAY";
  DEVOPENSTRUC dop{nullptr, driver, nullptr, nullptr, nullptr};
  const HDC memdc =
      DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), GpiQueryDevice(gd->hps));
  if (memdc == NULLHANDLE || memdc == HDC_ERROR) QN_ERROR();

  SIZEL sizl{1, 1};
  const HPS hps = CHECK_QN(GpiCreatePS(hab, memdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC), 0,
                           "hps = GpiCreatePS(hab, memdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC)");
  CHECK_QN(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr), 0,
           "GpiCreateLogColorTable(hps,0,LCOLF_RGB,0,0,0)");
  BITMAPINFOHEADER2 bmi2{};
  bmi2.cbFix = 16;
  bmi2.cx = 1;
  bmi2.cy = 1;
  bmi2.cPlanes = 1;
  bmi2.cBitCount = 8;
  HBITMAP hbm = CHECK_QN(GpiCreateBitmap(hps, &bmi2, 0, nullptr, nullptr), 0,
                         "hbm = GpiCreateBitmap(hps, &bmi2, 0, NULL, NULL)");
  const HBITMAP hbmold = CHECK_QN(GpiSetBitmap(hps, hbm), -1, "hbmold = GpiSetBitmap(hps, hbm)");

  POINTL p{0, 0};
  const auto oldcolour =
      static_cast<LONG>(CHECK_QN(GpiQueryColor(hps), -255, "oldcolour = GpiQueryColor(hps)"));
  const auto oldmix = static_cast<LONG>(CHECK_QN(GpiQueryMix(hps), -1, "oldmix = GpiQueryMix(hps)"));
  const auto oldpoint =
      static_cast<LONG>(CHECK_QN(GpiQueryPel(hps, &p), -1, "oldpoint = GpiQueryPel(hps, &p)"));

  CHECK_QN(GpiSetMix(hps, FM_OVERPAINT), 0, "GpiSetMix(hps, FM_OVERPAINT)");
  CHECK_QN(GpiSetColor(hps, colour1), 0, "SetRGBColor(hps, x)");
  CHECK_QN(GpiSetPel(hps, &p), 0, "GpiSetPel(hps, &p)");
  CHECK_QN(GpiSetMix(hps, FM_XOR), 0, "GpiSetMix(hps, FM_XOR)");
  CHECK_QN(GpiSetColor(hps, colour2), 0, "SetRGBColor(hps, y)");
  CHECK_QN(GpiSetPel(hps, &p), 0, "GpiSetPel(hps, &p)");
  // The device XORed the two in its own pixel format.
  const auto newpoint =
      static_cast<LONG>(CHECK_QN(GpiQueryPel(hps, &p), -1, "newpoint = GpiQueryPel(hps, &p)"));

  CHECK_QN(GpiSetMix(hps, FM_OVERPAINT), 0, "GpiSetMix(hps, FM_OVERPAINT)");
  CHECK_QN(GpiSetColor(hps, oldpoint), 0, "GpiSetColor(hps, oldpoint)");
  CHECK_QN(GpiSetPel(hps, &p), 0, "GpiSetPel(hps, &p)");
  CHECK_QN(GpiSetMix(hps, oldmix), 0, "GpiSetMix(hps, oldmix)");
  CHECK_QN(GpiSetColor(hps, oldcolour), 0, "GpiSetColor(hps, oldcolour)");

  const auto c = static_cast<LONG>(
      CHECK_QN(GpiQueryRGBColor(hps, 0, newpoint), -1, "c = GpiQueryRGBColor(hps, 0, newpoint)"));
  hbm = CHECK_QN(GpiSetBitmap(hps, hbmold), -1, "hbm = GpiSetBitmap(hps, hbmold)");
  CHECK_QN(GpiDeleteBitmap(hbm), 0, "GpiDeleteBitmap(hbm)");
  CHECK_QN(GpiDestroyPS(hps), 0, "GpiDestroyPS(hps)");
  CHECK_QN(DevCloseDC(memdc), 0, "DevCloseDC(memdc)");
  AWT_EXIT(1, "RGB color=%lx index=%lx", (unsigned long)c, (unsigned long)newpoint);
  return c;
}

// ---- creation (server thread) ----------------------------------------------------

void Ivelk_awt_oryn_OrynGraphics_createFromComponent(Dvelk_awt_oryn_OrynGraphics_createFromComponent *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,canvas=%p", P(block->self), P(block->canvas));
  block->exception = createWindowGraphics(block->self, block->canvas);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_OrynGraphics_createFromGraphics(Dvelk_awt_oryn_OrynGraphics_createFromGraphics *block) {
  HObject *self = block->self;
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,g=%p", P(self), P(block->g));
  GraphicRecord *src = graphicRecordOf(block->g);
  if (src == nullptr) {
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  if (src->cd.objectType == OBJTYPE_GRAPHICS && src->gd.hwndParent != NULLHANDLE) {
    // A fresh window PS with its background colour. A failure is not
    // passed on: self then has no record and draws nothing.
    (void)createWindowGraphics(self, src->gd.canvas);
  } else if (src->cd.objectType == OBJTYPE_GRAPHICS) {
    // A graphics on an image: the copy draws into the same image PS.
    block->exception = createImageGraphics(self, src->gd.hps);
  } else if (src->cd.objectType == OBJTYPE_IMAGE) {
    block->exception = createImageGraphics(self, reinterpret_cast<ImageRecord *>(src)->image.hps);
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(3);
    return;
  }
  GraphicData *gd = &rec->gd;
  gd->clipping = src->gd.clipping;
  gd->rectl = src->gd.rectl;
  if (src->gd.clipping) {
    gd->hrgn = GpiCreateRegion(gd->hps, 1, &gd->rectl);
    if (gd->hrgn == NULLHANDLE || gd->hrgn == HRGN_ERROR) QN_ERROR();
    if (GpiSetClipRegion(gd->hps, gd->hrgn, nullptr) == RGN_ERROR) QN_ERROR();
  }
  setRgbMode(gd->hps);
  if (!GpiSetColor(gd->hps, GpiQueryColor(src->gd.hps))) QN_ERROR();
  gd->font = src->gd.font;
  if (gd->font != nullptr) SELECT_GRAPHICS_FONT(gd->hps, gd->font);
  AWT_EXIT_VOID(1);
}

// Image graphics on an off-screen image (calling thread, no server lock).
// An image without a record gets a graphics without one, which draws
// nothing.
void velk_awt_oryn_OrynGraphics_imageCreate(HObject *self, HObject *ir) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,ir=%p", P(self), P(ir));
  if (self == nullptr || ir == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(2);
    return;
  }
  const intptr_t pData = unhandAs<Classvelk_awt_image_ImageRepresentation>(ir)->pData;
  if (pData == 0) {
    AWT_EXIT_VOID(3);
    return;
  }
  if (const char *e = createImageGraphics(self, reinterpret_cast<ImageRecord *>(pData)->image.hps)) {
    AwtSignal(e, nullptr);
    AWT_EXIT_VOID(4);
    return;
  }
  AWT_EXIT_VOID(1);
}

// ---- font, colour and mode -------------------------------------------------------

void velk_awt_oryn_OrynGraphics_pSetFont(HObject *self, HObject *font) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,font=%p", P(self), P(font));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (font == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  if (unhandAs<Classjava_awt_Font>(font)->pData == 0) {
    if (const char *e = InternalCreateFont(font)) {
      AwtSignal(e, nullptr);
      AWT_EXIT_VOID(4);
      return;
    }
  }
  if (GraphicRecord *rec = graphicRecordOf(self)) {
    auto *fd = reinterpret_cast<FontData *>(unhandAs<Classjava_awt_Font>(font)->pData.load());
    SELECT_GRAPHICS_FONT(rec->gd.hps, fd);
    rec->gd.font = fd;
  }
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_pSetForeground(HObject *self, HObject *c) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,c=%p", P(self), P(c));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  if (c == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  if (GraphicRecord *rec = graphicRecordOf(self)) {
    LONG rgb = rgbOf(c);
    if (rec->gd.xorMode) rgb = XORcolor(&rec->gd, rgb, static_cast<LONG>(rec->gd.xorColor));
    if (!GpiSetColor(rec->gd.hps, rgb)) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_setPaintMode(HObject *self) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p", P(self));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  HObject *foreground = fieldsOf(self)->foreground;
  if (foreground == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  if (GraphicRecord *rec = graphicRecordOf(self)) {
    if (!GpiSetMix(rec->gd.hps, FM_OVERPAINT)) QN_ERROR();
    if (!GpiSetColor(rec->gd.hps, rgbOf(foreground))) QN_ERROR();
    rec->gd.xorMode = FALSE;
  }
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_setXORMode(HObject *self, HObject *c) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,c=%p", P(self), P(c));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  HObject *foreground = fieldsOf(self)->foreground;
  if (foreground == nullptr || c == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  if (GraphicRecord *rec = graphicRecordOf(self)) {
    GraphicData *gd = &rec->gd;
    gd->xorMode = TRUE;
    gd->xorColor = static_cast<ULONG>(rgbOf(c));
    if (!GpiSetColor(gd->hps, XORcolor(gd, rgbOf(foreground), static_cast<LONG>(gd->xorColor)))) QN_ERROR();
    if (!GpiSetMix(gd->hps, FM_XOR)) QN_ERROR();
  }
  AWT_EXIT_VOID(1);
}

// ---- clip -----------------------------------------------------------------------

void velk_awt_oryn_OrynGraphics_clipRect(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  AwtServerLock lock;
  GraphicRecord *rec = lockedRecordOf(awt_trace_, lock, self);
  if (rec == nullptr) return;
  GraphicData *gd = &rec->gd;
  RECTL r = psRect(self, gd, x, y, w, h);
  if (w <= 0 || h <= 0) {
    r.xRight = r.xLeft;
    r.yBottom = r.yTop;
  }
  if (gd->clipping) {
    AWT_TRACE("AND'ing together previous & new clip rectangles");
    if (GpiSetClipRegion(gd->hps, NULLHANDLE, nullptr) == RGN_ERROR) QN_ERROR();
    const HRGN narrow = GpiCreateRegion(gd->hps, 1, &r);
    if (narrow == NULLHANDLE || narrow == HRGN_ERROR) QN_ERROR();
    if (GpiCombineRegion(gd->hps, gd->hrgn, gd->hrgn, narrow, CRGN_AND) == RGN_ERROR) QN_ERROR();
    if (!GpiDestroyRegion(gd->hps, narrow)) QN_ERROR();
    RGNRECT control{1, 1, 0, RECTDIR_LFRT_TOPBOT};
    RECTL first{};
    if (!GpiQueryRegionRects(gd->hps, gd->hrgn, nullptr, &control, &first)) QN_ERROR();
    if (control.crcReturned == 1) {
      gd->rectl = first;
    } else {
      // Nothing is left: the rectangle becomes empty too (at the previous
      // top left), so that getClipRect and graphics made from this one see
      // what the region does.
      gd->rectl = RECTL{gd->rectl.xLeft, gd->rectl.yTop, gd->rectl.xLeft, gd->rectl.yTop};
    }
  } else {
    AWT_TRACE("First clip rectangle");
    gd->rectl = r;
    gd->hrgn = GpiCreateRegion(gd->hps, 1, &r);
    if (gd->hrgn == NULLHANDLE || gd->hrgn == HRGN_ERROR) QN_ERROR();
    gd->clipping = TRUE;
  }
  if (GpiSetClipRegion(gd->hps, gd->hrgn, nullptr) == RGN_ERROR) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_getClipRect(HObject *self, HObject *clip) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,clip=%p", P(self), P(clip));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (clip == nullptr || rec == nullptr) {
    AwtSignal(kNullPointer, nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  GraphicData *gd = &rec->gd;
  auto *r = unhandAs<Classjava_awt_Rectangle>(clip);
  // Client-window coordinates, y down: origin and insets are not taken off.
  r->x = gd->rectl.xLeft;
  r->y = grpY2(gd, gd->rectl.yTop - 1);
  r->width = javaInt(static_cast<long>(gd->rectl.xRight) - gd->rectl.xLeft);
  r->height = javaInt(static_cast<long>(gd->rectl.yTop) - gd->rectl.yBottom);
  AWT_EXIT_VOID(1);
}

// ---- copyArea (server thread) -------------------------------------------------------

void Ivelk_awt_oryn_OrynGraphics_copyArea(Dvelk_awt_oryn_OrynGraphics_copyArea *block) {
  HObject *self = block->self;
  const long x = block->x, y = block->y, width = block->width, height = block->height, dx = block->dx,
             dy = block->dy;
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,width=%li,height=%li,dx=%li,dy=%li", P(self), x, y, width,
            height, dx, dy);
  if (self == nullptr) {
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  GraphicRecord *rec = graphicRecordOf(self);
  if (rec == nullptr) {
    AWT_EXIT_VOID(3);
    return;
  }
  GraphicData *gd = &rec->gd;
  if (gd->hwndParent == NULLHANDLE) {
    AWT_TRACE("off screen scroll");
    POINTL pts[3];
    pts[0] = POINTL{TX(self, javaInt(x + dx)), grpY2(gd, TY(self, javaInt(y + dy + height - 1)))};
    pts[1] = POINTL{TX(self, javaInt(x + dx + width)), grpY2(gd, TY(self, javaInt(y + dy - 1)))};
    pts[2] = POINTL{TX(self, javaInt(x)), grpY2(gd, TY(self, javaInt(y + height - 1)))};
    if (GpiBitBlt(gd->hps, gd->hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE) == GPI_ERROR) QN_ERROR();
    AWT_EXIT_VOID(4);
    return;
  }
  const HWND hwnd = gd->hwndParent;
  POINTL shift{
      javaInt(static_cast<long>(TX(self, javaInt(x + dx))) - TX(self, javaInt(x))),
      javaInt(static_cast<long>(grpY2(gd, TY(self, javaInt(y + dy)))) - grpY2(gd, TY(self, javaInt(y))))};
  RECTL rcl = psRect(self, gd, x, y, width, height);
  const HRGN update = GpiCreateRegion(gd->hps, 0, nullptr);
  if (update == NULLHANDLE || update == HRGN_ERROR) QN_ERROR();
  if (WinScrollWindow(hwnd, shift.x, shift.y, &rcl, gd->hrgn != NULLHANDLE ? &gd->rectl : nullptr, update,
                      nullptr, 0) == RGN_ERROR)
    QN_ERROR();
  // The destination parts whose source could not be copied are repainted;
  // the part of the source the copy did not cover keeps its pels.
  const HRGN a = GpiCreateRegion(gd->hps, 1, &rcl);
  const HRGN b = GpiCreateRegion(gd->hps, 1, &rcl);
  if (a == NULLHANDLE || a == HRGN_ERROR || b == NULLHANDLE || b == HRGN_ERROR) QN_ERROR();
  if (!GpiOffsetRegion(gd->hps, b, &shift)) QN_ERROR();
  if (GpiCombineRegion(gd->hps, a, a, b, CRGN_DIFF) == RGN_ERROR) QN_ERROR();
  if (GpiCombineRegion(gd->hps, b, update, a, CRGN_DIFF) == RGN_ERROR) QN_ERROR();
  if (!WinInvalidateRegion(hwnd, b, FALSE)) QN_ERROR();
  if (!GpiDestroyRegion(gd->hps, a)) QN_ERROR();
  if (!GpiDestroyRegion(gd->hps, b)) QN_ERROR();
  if (!GpiDestroyRegion(gd->hps, update)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

// ---- dispose -----------------------------------------------------------------------

void velk_awt_oryn_OrynGraphics_dispose(HObject *self) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p", P(self));
  AwtServerLock lock;
  GraphicRecord *rec = lockedRecordOf(awt_trace_, lock, self);
  if (rec == nullptr) return;
  GraphicData *gd = &rec->gd;
  if (gd->hwndParent != NULLHANDLE) {
    // The clip region is ours: taken out of the PS and destroyed, so that
    // neither it nor its clip outlives the graphics.
    if (gd->hrgn != NULLHANDLE) {
      if (GpiSetClipRegion(gd->hps, NULLHANDLE, nullptr) == RGN_ERROR) QN_ERROR();
      if (!GpiDestroyRegion(gd->hps, gd->hrgn)) QN_ERROR();
    }
    if (!WinReleasePS(gd->hps)) QN_ERROR();
  } else if (gd->hrgn != NULLHANDLE && GpiQueryClipRegion(gd->hps) != gd->hrgn) {
    // The image's PS stays, and so does a clip still selected into it;
    // a region no longer in use is released.
    if (!GpiDestroyRegion(gd->hps, gd->hrgn)) QN_ERROR();
  }
  awtFree(rec);
  fieldsOf(self)->pData = 0;
  AWT_EXIT_VOID(1);
}

// ---- drawing primitives -----------------------------------------------------------

void velk_awt_oryn_OrynGraphics_drawLine(HObject *self, long x1, long y1, long x2, long y2) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x1=%li,y1=%li,x2=%li,y2=%li", P(self), x1, y1, x2, y2);
  AwtServerLock lock;
  GraphicRecord *rec = lockedRecordOf(awt_trace_, lock, self);
  if (rec == nullptr) return;
  POINTL from = psPoint(self, &rec->gd, x1, y1);
  POINTL to = psPoint(self, &rec->gd, x2, y2);
  if (!GpiMove(rec->gd.hps, &from)) QN_ERROR();
  if (GpiLine(rec->gd.hps, &to) == GPI_ERROR) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawRect(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  AwtServerLock lock;
  if (lock.held()) rectangle(self, x, y, w, h, 0, 0, DRO_OUTLINE, FillMix::FollowMode);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_fillRect(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  AwtServerLock lock;
  if (lock.held()) rectangle(self, x, y, w, h, 0, 0, DRO_OUTLINEFILL, FillMix::FollowMode);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_clearRect(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  AwtServerLock lock;
  GraphicRecord *rec = lockedRecordOf(awt_trace_, lock, self);
  if (rec == nullptr) return;
  const HPS hps = rec->gd.hps;
  const LONG saved = GpiQueryColor(hps);
  // Image graphics and windows without the parameter clear to black.
  if (!GpiSetColor(hps, backgroundOf(rec->gd.hwndParent))) QN_ERROR();
  rectangle(self, x, y, w, h, 0, 0, DRO_OUTLINEFILL, FillMix::Overpaint);
  if (!GpiSetColor(hps, saved)) QN_ERROR();
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawRoundRect(HObject *self, long x, long y, long w, long h, long arcWidth,
                                              long arcHeight) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,arcWidth=%li,arcHeight=%li", P(self), x, y, w,
            h, arcWidth, arcHeight);
  AwtServerLock lock;
  if (lock.held()) rectangle(self, x, y, w, h, arcWidth, arcHeight, DRO_OUTLINE, FillMix::FollowMode);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_fillRoundRect(HObject *self, long x, long y, long w, long h, long arcWidth,
                                              long arcHeight) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,arcWidth=%li,arcHeight=%li", P(self), x, y, w,
            h, arcWidth, arcHeight);
  AwtServerLock lock;
  if (lock.held()) rectangle(self, x, y, w, h, arcWidth, arcHeight, DRO_OUTLINEFILL, FillMix::FollowMode);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawArc(HObject *self, long x, long y, long w, long h, long startAngle,
                                        long endAngle) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,startAngle=%li,endAngle=%li", P(self), x, y, w,
            h, startAngle, endAngle);
  AwtServerLock lock;
  if (lock.held()) arc(self, x, y, w, h, startAngle, endAngle, Figure::Outline);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_fillArc(HObject *self, long x, long y, long w, long h, long startAngle,
                                        long endAngle) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li,startAngle=%li,endAngle=%li", P(self), x, y, w,
            h, startAngle, endAngle);
  AwtServerLock lock;
  if (lock.held()) arc(self, x, y, w, h, startAngle, endAngle, Figure::Filled);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawOval(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  velk_awt_oryn_OrynGraphics_drawArc(self, x, y, w, h, 0, 360);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_fillOval(HObject *self, long x, long y, long w, long h) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,x=%li,y=%li,w=%li,h=%li", P(self), x, y, w, h);
  velk_awt_oryn_OrynGraphics_fillArc(self, x, y, w, h, 0, 360);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawPolygon(HObject *self, HObject *xpoints, HObject *ypoints, long npoints) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,xpoints=%p,ypoints=%p,npoints=%li", P(self), P(xpoints), P(ypoints),
            npoints);
  polygon(self, xpoints, ypoints, npoints, Figure::Outline);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_fillPolygon(HObject *self, HObject *xpoints, HObject *ypoints, long npoints) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,xpoints=%p,ypoints=%p,npoints=%li", P(self), P(xpoints), P(ypoints),
            npoints);
  polygon(self, xpoints, ypoints, npoints, Figure::Filled);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawString(HObject *self, HObject *text, long x, long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,x=%li,y=%li", P(self), P(text), x, y);
  drawText(self, text, JavaTextKind::String, 0, 0, x, y);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawChars(HObject *self, HObject *text, long offset, long length, long x,
                                          long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  drawText(self, text, JavaTextKind::Chars, offset, length, x, y);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_OrynGraphics_drawBytes(HObject *self, HObject *text, long offset, long length, long x,
                                          long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  drawText(self, text, JavaTextKind::Bytes, offset, length, x, y);
  AWT_EXIT_VOID(1);
}

long velk_awt_oryn_OrynGraphics_drawStringWidth(HObject *self, HObject *text, long x, long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,x=%li,y=%li", P(self), P(text), x, y);
  const long reply = drawTextWidth(self, text, JavaTextKind::String, 0, 0, x, y);
  AWT_EXIT(1, "reply=%li", reply);
  return reply;
}

long velk_awt_oryn_OrynGraphics_drawCharsWidth(HObject *self, HObject *text, long offset, long length, long x,
                                               long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  const long reply = drawTextWidth(self, text, JavaTextKind::Chars, offset, length, x, y);
  AWT_EXIT(1, "reply=%li", reply);
  return reply;
}

long velk_awt_oryn_OrynGraphics_drawBytesWidth(HObject *self, HObject *text, long offset, long length, long x,
                                               long y) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,text=%p,offset=%li,length=%li,x=%li,y=%li", P(self), P(text), offset,
            length, x, y);
  const long reply = drawTextWidth(self, text, JavaTextKind::Bytes, offset, length, x, y);
  AWT_EXIT(1, "reply=%li", reply);
  return reply;
}

}  // extern "C"
