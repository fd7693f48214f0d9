// The natives of velk.awt.image.ImageRepresentation and
// OffScreenImageSource: pixels in, off-screen images made, deliveries
// ended, images released, images drawn on a graphics (with or without a
// background colour, in paint or XOR mode) and off-screen images read back
// to an image consumer.
//
// Every I-function runs on the server thread under the server lock and
// names its exception in the request block. Java code that this thread runs
// for them (a colour model's getRGB, a consumer's methods) may leave an
// exception pending here: it is taken off this thread and named in the
// block, so that the caller of the native sees it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_graphics.h"
#include "velk/awt_image.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_requests.h"
#include "velk/java_records.h"
#include "velk/libstubs.h"

namespace {

// Moves pixels between Java arrays, native bitmaps and presentation spaces. Incoming arrays are
// bounds-checked in setPixels and converted into an AwtImage, whose record address the Java object
// keeps in pData between calls. Drawing goes through AwtGraphicsDrawImage, which blits an
// off-screen bitmap directly and leaves pixel images to Draw, where a mask, a region or neither
// decides the method. Reading back runs the other way, from bitmap to row array to consumer.
// Conversion and reading back can both run Java code, so an image that is busy is not destroyed at
// once, and the pending exception is collected afterwards.
constexpr const char *kNullPointer = "java/lang/NullPointerException";
constexpr const char *kOutOfMemory = "java/lang/OutOfMemoryError";
constexpr const char *kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char *kIndexOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";

// The codes follow from the usual rop bytes P = 0xF0, S = 0xCC and D = 0xAA: 0xF0 xor 0xCC xor
// 0xAA gives 0x96.
constexpr LONG kRopXor = 0x96;               // P xor S xor D
// With a one-bit mask as S, set bits take the pattern and clear bits keep the destination: (0xF0
// and 0xCC) or (0xAA and 0x33) = 0xC0 or 0x22 = 0xE2.
constexpr LONG kRopFillTransparent = 0xE2;   // (P and S) or (D and not S)
// Set mask bits turn the destination black, clear bits keep it, and no pattern is read: 0xAA and
// 0x33 = 0x22.
constexpr LONG kRopBlackTransparent = 0x22;  // D and not S

void *some(const void *p) { return const_cast<void *>(p); }

Classvelk_awt_image_ImageRepresentation *repOf(HObject *irh) {
  return unhandAs<Classvelk_awt_image_ImageRepresentation>(irh);
}

// pData holds the address of the whole ImageRecord, not of the image inside it, so it has to pass
// through here before use. Zero, as disposeImage leaves it, gives null.
AwtImage *imageOfRecord(intptr_t pData) {
  return pData != 0 ? &reinterpret_cast<ImageRecord *>(pData)->image : nullptr;
}

// A Java int computed in a wider type, back to 32 bits as Java wraps it.
LONG javaInt(int64_t v) { return static_cast<LONG>(static_cast<uint32_t>(v)); }

// The server lock once more, around the work of an I-function.
class NestedServerLock {
 public:
  // Tied to a scope, so that each early return of a native gives the monitor back. It nests
  // because Java monitors count repeated entries by one thread.
  NestedServerLock() { monitorEnter(WServer->hjava); }
  ~NestedServerLock() { monitorExit(WServer->hjava); }
  // A copy would exit the monitor a second time for one entry.
  NestedServerLock(const NestedServerLock &) = delete;
  NestedServerLock &operator=(const NestedServerLock &) = delete;
};

// The exception Java code left pending on this thread, taken off it; null
// when there is none.
const char *takeJavaException() {
  ExecEnv *ee = EE();
  if (ee == nullptr || !exceptionOccurred(ee)) return nullptr;
  // The name is read before the clear, while the exception is still there to be asked.
  const char *name = exceptionName(ee);
  exceptionClear(ee);
  // An exception whose name cannot be had still counts as a failure, so it gets a general name
  // instead of the null that means no exception.
  return name != nullptr ? name : "java/lang/InternalError";
}

// Drops what an earlier message left pending on the server thread (an
// exception signalled there has no Java caller to go to), so that what is
// pending after Java code ran is that code's own.
void dropStaleException() {
  if (const char *stale = takeJavaException()) AWT_TRACE_MASK(AWT_MASK_IMAGE, "dropped stale %s", stale);
}

// Whether every element a conversion reads lies inside an array of length
// elements: rows off + k * scansize .. + w - 1 for k < h, computed without
// overflow (rows are linear in k, so the first and the last row decide).
bool pixelsInside(int64_t length, int64_t off, int64_t scansize, int64_t w, int64_t h) {
  // Asks for h full scans, so padding after the last row must be present too: w = 10, h = 10,
  // scansize = 12 needs 120 elements although the last one read is at 117. A negative scansize
  // passes this line and is judged by the rows below.
  if (h * scansize > length) return false;
  const int64_t firstRow = off, lastRow = off + (h - 1) * scansize;
  // A negative scansize makes the last row the lowest, hence min and max. With length 100, off 90,
  // scansize -10, w 10 and h 10 the rows start at 90 down to 0, and 90 + 10 - 1 = 99 still fits.
  return std::min(firstRow, lastRow) >= 0 && std::max(firstRow, lastRow) + w - 1 < length;
}

// Shared by the byte and int natives, whose blocks have the same field names; srcBPP tells the
// converter how wide an array element is. The trace object comes from the caller, since this body
// has no AWT_ENTRY of its own.
template <class Block>
void setPixels(const AwtTrace &awt_trace_, Block *block, LONG srcBPP) {
  // Stands for every return before the conversion. An empty rectangle or a representation without
  // a size therefore answers -1 with no exception named.
  block->reply = -1;
  if (block->irh == nullptr || block->cmh == nullptr || block->arrh == nullptr) {
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    return;
  }
  const auto x = static_cast<LONG>(block->x), y = static_cast<LONG>(block->y);
  const auto w = static_cast<LONG>(block->w), h = static_cast<LONG>(block->h);
  if (w <= 0 || h <= 0) {
    AWT_TRACE("...width or height zero or less");
    return;
  }
  // Has to come before the conversion, which receives a bare pointer to the elements and no array
  // length.
  if (!pixelsInside(obj_length(block->arrh), static_cast<LONG>(block->off),
                    static_cast<LONG>(block->scansize), w, h)) {
    AWT_TRACE("%s", kIndexOutOfBounds);
    block->exception = kIndexOutOfBounds;
    return;
  }
  Classvelk_awt_image_ImageRepresentation *ir = repOf(block->irh);
  if (static_cast<int32_t>(ir->width) <= 0 || static_cast<int32_t>(ir->height) <= 0) {
    AWT_TRACE("...image width or height zero or less");
    return;
  }
  AwtImage *image = image_getpImage(block->irh);
  if (image == nullptr) {
    AWT_TRACE("%s", kOutOfMemory);
    block->exception = kOutOfMemory;
    return;
  }
  AWT_TRACE("calling GenericImageConvert...");
  // The colour model's Java code may reach disposeImage while the conversion is still using the
  // image; disposeImage puts off Destruct when image->busy is not zero.
  AwtImageInUse inUse(image);
  dropStaleException();
  block->reply =
      GenericImageConvert(block->cmh, x, y, w, h, unhand(block->arrh), static_cast<LONG>(block->off), srcBPP,
                          static_cast<LONG>(block->scansize), static_cast<LONG>(ir->srcW),
                          static_cast<LONG>(ir->srcH), image->dstW, image->dstH, image);
  AWT_TRACE("GenericImageConvert return code=%li", (long)block->reply);
  // A bad index found by the converter is named first; a pending Java exception is looked for only
  // when there was none.
  if (convertFailure == CONVERT_BAD_INDEX) {
    AWT_TRACE("%s", kIndexOutOfBounds);
    block->exception = kIndexOutOfBounds;
  } else if (const char *e = takeJavaException()) {
    AWT_TRACE("%s", e);
    block->exception = e;
  }
}

// The target of a pixel image at (X, Y), the rows delivered so far.
void whereblt(GraphicData *gd, const AwtImage *image, LONG X, LONG Y, POINTL pts[4]) {
  // Rows are stored bottom-up, so the first rows delivered lie at the high end of the buffer. With
  // dstW = 10, dstH = 20 and nLastLine = 5 the source is (0, 15) to (10, 20), upper right
  // exclusive, and the target covers X to X + 9 and the rows Y to Y + 4, both corners inclusive.
  // The bottom row comes first because grpY2 turns Java's downward y into the upward y of the
  // space.
  pts[0] = POINTL{X, grpY2(gd, javaInt(int64_t{Y} + image->nLastLine - 1))};
  pts[1] = POINTL{javaInt(int64_t{X} + image->dstW - 1), grpY2(gd, Y)};
  pts[2] = POINTL{0, image->dstH - image->nLastLine};
  pts[3] = POINTL{image->dstW, image->dstH};
}

// Makes a one-bit mask act as pure ones and zeros in a raster operation: set bits are drawn as
// CLR_TRUE, clear bits as CLR_FALSE. With any other image colours the mask rops would mix those
// colours into the result.
void setImageBundle(HPS hps) {
  IMAGEBUNDLE ib = {CLR_TRUE, CLR_FALSE, FM_OVERPAINT, BM_OVERPAINT};
  CHECK_QN(
      GpiSetAttrs(hps, PRIM_IMAGE, IBB_COLOR | IBB_BACK_COLOR | IBB_MIX_MODE | IBB_BACK_MIX_MODE, 0, &ib),
      FALSE, "GpiSetAttrs(hps, PRIM_IMAGE, ...)");
}

// The pattern and area colours of a space, to put back later.
struct SavedArea {
  LONG pattern;
  AREABUNDLE area;
};

// Gives the raster operations that read P one flat colour. The colour is an index in the space's
// own table, not necessarily an RGB word, so callers look it up with GpiQueryColorIndex first. The
// result must go to restoreArea on the same space.
SavedArea setSolidArea(HPS hps, LONG colour) {
  SavedArea saved{};
  saved.pattern = GpiQueryPattern(hps);
  GpiQueryAttrs(hps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, &saved.area);
  CHECK_QN(GpiSetPattern(hps, PATSYM_SOLID), FALSE, "GpiSetPattern(hps, PATSYM_SOLID)");
  AREABUNDLE ab{};
  ab.lColor = colour;
  ab.lBackColor = CLR_FALSE;
  CHECK_QN(GpiSetAttrs(hps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, 0, &ab), FALSE,
           "GpiSetAttrs(hps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, 0, &ab)");
  return saved;
}

// Sets back the same two area attributes that setSolidArea queried, plus the pattern, so other
// drawing on the space keeps its settings.
void restoreArea(HPS hps, SavedArea &saved) {
  CHECK_QN(GpiSetPattern(hps, saved.pattern), FALSE, "GpiSetPattern(hps, oldPattern)");
  CHECK_QN(GpiSetAttrs(hps, PRIM_AREA, ABB_COLOR | ABB_BACK_COLOR, 0, &saved.area), FALSE,
           "GpiSetAttrs(hps, PRIM_AREA, old)");
}

// The drawing copy in hBitmap: the delivered rows with the transparent
// pixels filled by the colour word (rop 0xE2) or made black (0x22).
void prepareCopy(AwtImage *image, ULONG colourWord, LONG pattern, LONG rop) {
  AWT_ENTRY(AWT_MASK_IMAGEDRAW, "image=%p,colour=%lx,rop=%lx", some(image), (unsigned long)colourWord,
            (unsigned long)rop);
  char display[] = "DISPLAY";
  DEVOPENSTRUC dop = {nullptr, display, nullptr, nullptr, nullptr};
  const HDC hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), NULLHANDLE);
  // Leaving here changes neither devCopyReady nor preparedColour, so Draw can try again next time
  // and meanwhile falls back to dataBuf if no copy was ever made.
  if (hdc == NULLHANDLE || hdc == HDC_ERROR) {
    QN_ERROR();
    AWT_EXIT_VOID(2);
    return;
  }
  SIZEL page = {0, 0};
  const HPS hps = GpiCreatePS(NULLHANDLE, hdc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (hps == NULLHANDLE) QN_ERROR();
  // Above 8 bits a space in index mode only has the default colours: the
  // colour is looked up in RGB mode there, so that it is kept exactly.
  if (screenDepth > 8 && !GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr)) QN_ERROR();
  const LONG index = GpiQueryColorIndex(hps, 0, static_cast<LONG>(colourWord));
  if (index == GPI_ALTERROR) QN_ERROR();
  // The bitmap must be selected into this space before its bits can be set, and is taken out again
  // before the space is destroyed, since a bitmap can be selected into one device context at a
  // time.
  CHECK_QN(GpiSetBitmap(hps, image->hBitmap), HBM_ERROR, "GpiSetBitmap(hps, hBitmap)");
  const LONG first = image->dstH - image->nLastLine;
  // Starts afresh from dataBuf, which this function does not change, so a copy for another colour
  // can be made later. With dstH = 20 and nLastLine = 5, first is 15 and 15 * scanBytes bytes are
  // skipped.
  if (GpiSetBitmapBits(hps, first, image->nLastLine,
                       image->dataBuf + static_cast<size_t>(first) * image->scanBytes,
                       gpBitmapInfo) == GPI_ALTERROR)
    QN_ERROR();
  image->devCopyReady = TRUE;
  SavedArea saved{};
  // The 0x22 rop reads no pattern, so the area attributes are touched only when a fill colour was
  // asked for.
  if (pattern != 0) saved = setSolidArea(hps, index);
  setImageBundle(hps);
  // Target corners are inclusive, the source's upper right exclusive: the
  // same delivered rows on both sides, pel for pel.
  POINTL pts[4] = {{0, first}, {image->dstW - 1, image->dstH - 1}, {0, first}, {image->dstW, image->dstH}};
  CHECK_QN(GpiDrawBits(hps, image->maskBuf, gpTransMaskInfo, 4, pts, rop, BBO_IGNORE), GPI_ERROR,
           "GpiDrawBits(hps, maskBuf, gpTransMaskInfo, 4, pts, rop, BBO_IGNORE)");
  if (pattern != 0) restoreArea(hps, saved);
  CHECK_QN(GpiSetBitmap(hps, NULLHANDLE), HBM_ERROR, "GpiSetBitmap(hps, 0)");
  CHECK_QN(GpiDestroyPS(hps), FALSE, "GpiDestroyPS(hps)");
  CHECK_QN(DevCloseDC(hdc), DEV_ERROR, "DevCloseDC(hdc)");
  // The key by which Draw decides whether to call this again. It holds the colour and not the row
  // count, so rows delivered later enter the copy only once this field differs from the colour
  // wanted.
  image->preparedColour = colourWord;
  AWT_EXIT_VOID(1);
}

// A region in image coordinates (y down) placed on a space with the
// image's top-left corner at (X, Y).
HRGN placedRegion(GraphicData *gd, HPS hps, HRGN imageRgn, HRGN into, LONG X, LONG Y) {
  RECTL rects[64];
  // Fetches up to 64 rectangles at a time; ircStart counts from 1, so the batches start at 1, 65,
  // 129.
  RGNRECT ctl = {1, 64, 0, RECTDIR_LFRT_TOPBOT};
  while (GpiQueryRegionRects(hps, imageRgn, nullptr, &ctl, rects) && ctl.crcReturned > 0) {
    for (ULONG i = 0; i < ctl.crcReturned; ++i) {
      const RECTL &r = rects[i];
      // Region rectangles leave out their right and top edges. Flipping y swaps the edges, so the
      // last row included (yTop - 1) becomes the new bottom and the first row plus one the new
      // top. If grpY2 maps y to 99 - y, rows 0 to 4 with Y = 10 give bottom 85 and top 90, again
      // five rows.
      RECTL placed = {javaInt(int64_t{X} + r.xLeft), grpY2(gd, javaInt(int64_t{Y} + r.yTop - 1)),
                      javaInt(int64_t{X} + r.xRight), grpY2(gd, javaInt(int64_t{Y} + r.yBottom)) + 1};
      const HRGN piece = GpiCreateRegion(hps, 1, &placed);
      if (piece == NULLHANDLE || piece == HRGN_ERROR) {
        QN_ERROR();
        // A piece that cannot be made is left out; the others still join the clip.
        continue;
      }
      if (GpiCombineRegion(hps, into, into, piece, CRGN_OR) == RGN_ERROR) QN_ERROR();
      if (!GpiDestroyRegion(hps, piece)) QN_ERROR();
    }
    // A batch that is not full was the last one.
    if (ctl.crcReturned < ctl.crc) break;
    ctl.ircStart += ctl.crcReturned;
  }
  return into;
}

// Draws a pixel image whose X and Y are already translated by the graphics' origin. In XOR mode
// the caller must have set the solid pattern to the XOR colour on hps, because rop 0x96 reads it
// here; c matters only for a masked image outside XOR mode.
void Draw(AwtImage *image, HDC, LONG X, LONG Y, BOOL xorMode, ULONG xorColour, LONG pattern, HObject *c,
          GraphicData *gd, HPS hps) {
  AWT_ENTRY(AWT_MASK_IMAGEDRAW, "image=%p,X=%li,Y=%li,xor=%d,c=%p", some(image), (long)X, (long)Y,
            (int)xorMode, some(c));
  // Nothing delivered yet means nothing to draw, and is no error.
  if (image->dataBuf == nullptr || image->nLastLine <= 0) {
    AWT_EXIT_VOID(2);
    return;
  }
  POINTL pts[4];
  whereblt(gd, image, X, Y, pts);
  // The header is shared by all images, so it is set for this one on each draw, and before
  // prepareCopy, which reads it too. The width is that of the padded row: 12 bytes at 8 bits give
  // 12 pels even if dstW is 10, and the source corners cut off the rest.
  gpBitmapInfo->cx = image->scanBytes * 8u / image->depth;
  gpBitmapInfo->cy = static_cast<ULONG>(image->dstH);
  const LONG bitsRop = xorMode ? kRopXor : ROP_SRCCOPY;
  if (image->hTransparencyMask != NULLHANDLE && image->maskBuf != nullptr) {
    // Mask rows have one bit a pel and fill whole 32-bit words: a width of 10 becomes 32, and 33
    // becomes 64.
    gpTransMaskInfo->cx = (static_cast<ULONG>(image->dstW) + 31u) & ~31u;
    gpTransMaskInfo->cy = static_cast<ULONG>(image->dstH);
    ULONG colourWord = 0;
    LONG usePattern = 0, rop = kRopBlackTransparent;
    // Filling transparent pels with the XOR colour makes them vanish in the blit: there S equals
    // P, so P xor S xor D leaves D. With P = S = 0xFF and D = 0x12 the result is 0x12.
    if (xorMode) {
      colourWord = xorColour;
      usePattern = pattern;
      rop = kRopFillTransparent;
    } else if (c != nullptr) {
      // Drops the top byte of the Java colour, which is no part of the RGB word: 0xFF00FF00
      // becomes 0x00FF00.
      colourWord = static_cast<ULONG>(unhandAs<Classjava_awt_Color>(c)->value) & 0xFFFFFFu;
      usePattern = PATSYM_SOLID;
      rop = kRopFillTransparent;
      AWT_TRACE("Long RGB=%lx", (unsigned long)colourWord);
    }
    // Repeated draws with one colour reuse the copy. Word 0 may mean black or no background at
    // all; both yield the same copy, since filling with black and rop 0x22 agree.
    if (colourWord != image->preparedColour) prepareCopy(image, colourWord, usePattern, rop);
    if (xorMode || c != nullptr) {
      // Without a copy the raw pixels are drawn, with whatever dataBuf holds at the transparent
      // pels.
      if (image->devCopyReady)
        CHECK_QN(GpiWCBitBlt(hps, image->hBitmap, 4, pts, bitsRop, BBO_IGNORE), GPI_ERROR,
                 "GpiWCBitBlt(hps, hBitmap, 4, whereblt, rop, BBO_IGNORE)");
      else
        CHECK_QN(GpiDrawBits(hps, image->dataBuf, gpBitmapInfo, 4, pts, bitsRop, BBO_IGNORE), GPI_ERROR,
                 "GpiDrawBits(hps, dataBuf, gpBitmapInfo, 4, whereblt, rop, BBO_IGNORE)");
    } else {
      // The mask goes first: AND keeps the destination where a bit is set and blackens it
      // elsewhere, then OR puts the pixels into the blackened part. In the other order the AND
      // would wipe out the pixels just drawn. The OR leaves the background untouched only where
      // dataBuf holds zero.
      setImageBundle(hps);
      CHECK_QN(GpiDrawBits(hps, image->maskBuf, gpTransMaskInfo, 4, pts, ROP_SRCAND, BBO_IGNORE), GPI_ERROR,
               "GpiDrawBits(hps, maskBuf, gpTransMaskInfo, 4, whereblt, ROP_SRCAND, BBO_IGNORE)");
      CHECK_QN(GpiDrawBits(hps, image->dataBuf, gpBitmapInfo, 4, pts, ROP_SRCPAINT, BBO_IGNORE), GPI_ERROR,
               "GpiDrawBits(hps, dataBuf, gpBitmapInfo, 4, whereblt, ROP_SRCPAINT, BBO_IGNORE)");
    }
    AWT_EXIT_VOID(1);
    return;
  }
  if (image->hRgn != NULLHANDLE) {
    // Only the area delivered so far, inside the graphics' own clip.
    const HRGN first = GpiCreateRegion(hps, 0, nullptr);
    const HRGN clip = GpiCreateRegion(hps, 0, nullptr);
    HRGN own = NULLHANDLE, previous = NULLHANDLE;
    // Selecting the empty region hands back the graphics' own clip in own and frees it for use: a
    // region that is still selected as a clip cannot be combined with another.
    if (GpiSetClipRegion(hps, first, &own) == RGN_ERROR) QN_ERROR();
    placedRegion(gd, image->hps, image->hRgn, clip, X, Y);
    // A null own means the graphics had no clip, so the image's area alone applies.
    if (own != NULLHANDLE && GpiCombineRegion(hps, clip, clip, own, CRGN_AND) == RGN_ERROR) QN_ERROR();
    if (GpiSetClipRegion(hps, clip, &previous) == RGN_ERROR) QN_ERROR();
    CHECK_QN(GpiDrawBits(hps, image->dataBuf, gpBitmapInfo, 4, pts, bitsRop, BBO_IGNORE), GPI_ERROR,
             "GpiDrawBits(hps, dataBuf, gpBitmapInfo, 4, whereblt, rop, BBO_IGNORE)");
    // Putting the old clip back also releases clip, which could not be destroyed while selected;
    // first was released when clip took its place.
    if (GpiSetClipRegion(hps, own, &previous) == RGN_ERROR) QN_ERROR();
    if (!GpiDestroyRegion(hps, clip)) QN_ERROR();
    if (!GpiDestroyRegion(hps, first)) QN_ERROR();
  } else {
    CHECK_QN(GpiDrawBits(hps, image->dataBuf, gpBitmapInfo, 4, pts, bitsRop, BBO_IGNORE), GPI_ERROR,
             "GpiDrawBits(hps, dataBuf, gpBitmapInfo, 4, whereblt, rop, BBO_IGNORE)");
  }
  AWT_EXIT_VOID(1);
}

// Chooses between a bitmap blit and Draw, and keeps the area attributes changed for XOR around
// both. The background colour c has no effect on an off-screen image; g is needed for TX and TY,
// which translate Java coordinates.
void AwtGraphicsDrawImage(GraphicData *gd, AwtImage *image, LONG x, LONG y, HObject *c, HObject *g) {
  AWT_ENTRY(AWT_MASK_IMAGEDRAW, "gd=%p,image=%p,x=%li,y=%li,c=%p", some(gd), some(image), (long)x, (long)y,
            some(c));
  const HPS hps = gd->hps;
  if (hps == NULLHANDLE) {
    AWT_EXIT_VOID(2);
    return;
  }
  SavedArea saved{};
  if (gd->xorMode) saved = setSolidArea(hps, GpiQueryColorIndex(hps, 0, static_cast<LONG>(gd->xorColor)));
  if (image->hDC != NULLHANDLE) {
    // Here the target's upper right is exclusive, unlike in GpiDrawBits, hence the + 1 on both
    // axes: dstW = 10 at device x = 0 runs from 0 to 10 and covers ten pels. Three points mean no
    // stretching, with the source starting at (0, 0).
    POINTL pts[3] = {{TX(g, x), grpY2(gd, TY(g, javaInt(int64_t{y} + image->dstH - 1)))},
                     {TX(g, javaInt(int64_t{x} + image->dstW - 1)) + 1, grpY2(gd, TY(g, y)) + 1},
                     {0, 0}};
    CHECK_QN(GpiBitBlt(hps, image->hps, 3, pts, gd->xorMode ? kRopXor : ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR,
             "GpiBitBlt(hps, image hps, 3, pts, rop, BBO_IGNORE)");
  } else {
    Draw(image, NULLHANDLE, TX(g, x), TY(g, y), gd->xorMode, gd->xorColor, PATSYM_SOLID, c, gd, hps);
  }
  if (gd->xorMode) restoreArea(hps, saved);
  AWT_EXIT_VOID(1);
}

// Describes the pixels as sendPixels delivers them. Above 8 bits these are ints packed as
// 0xRRGGBB, with an alpha mask of 0; otherwise they are indices into a table of 256 colours.
// Without info the screen's depth and the shared header are used.
HObject *getColorModel(AwtImage *, const BITMAPINFO2 *info) {
  ExecEnv *ee = EE();
  const LONG bits = info != nullptr ? info->cBitCount : screenDepth;
  if (bits > 8)
    return execute_java_constructor(ee, "java/awt/image/DirectColorModel", nullptr, "(IIIII)", (intptr_t)32,
                                    (intptr_t)0xFF0000, (intptr_t)0xFF00, (intptr_t)0xFF, (intptr_t)0);
  // The colour table starts right behind the header, whose size is cbFix.
  const RGB2 *table = reinterpret_cast<const RGB2 *>(
      reinterpret_cast<const BYTE *>(info ? info : gpBitmapInfo) + (info ? info : gpBitmapInfo)->cbFix);
  HObject *r = ArrayAlloc(T_BYTE, 256), *g = ArrayAlloc(T_BYTE, 256), *b = ArrayAlloc(T_BYTE, 256);
  // The caller gets a null model when one of the three arrays is missing.
  if (r == nullptr || g == nullptr || b == nullptr) return nullptr;
  for (int i = 0; i < 256; ++i) {
    static_cast<int8_t *>(unhand(r))[i] = static_cast<int8_t>(table[i].bRed);
    static_cast<int8_t *>(unhand(g))[i] = static_cast<int8_t>(table[i].bGreen);
    static_cast<int8_t *>(unhand(b))[i] = static_cast<int8_t>(table[i].bBlue);
  }
  return execute_java_constructor(ee, "java/awt/image/IndexColorModel", nullptr, "(II[B[B[B)", (intptr_t)8,
                                  (intptr_t)256, r, g, b);
}

// Asked again after each call into Java instead of being kept, because such a call may change or
// clear theConsumer.
HObject *consumerOf(HObject *source) {
  return unhandAs<Classvelk_awt_image_OffScreenImageSource>(source)->theConsumer;
}

// Sends the off-screen image row by row to the source's consumer. Returns
// the exception to name: OutOfMemoryError when the row array could not be
// had.
const char *sendPixels(AwtImage *image, HObject *source) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,source=%p", some(image), some(source));
  ExecEnv *ee = EE();
  // The hints promise what the loop below does: whole rows, from the top down, each sent once.
  if (HObject *consumer = consumerOf(source))
    execute_java_dynamic_method(
        ee, consumer, "setHints", "(I)V",
        (intptr_t)(HINTS_TOPDOWNLEFTRIGHT | HINTS_COMPLETESCANLINES | HINTS_SINGLEPASS));
  // A consumer that is gone ends the work quietly. An exception is left pending, and the native
  // that called takes it and names it.
  if (consumerOf(source) == nullptr || exceptionOccurred(ee)) {
    AWT_EXIT_VOID(2);
    return nullptr;
  }
  char display[] = "DISPLAY";
  DEVOPENSTRUC dop = {nullptr, display, nullptr, nullptr, nullptr};
  const HDC hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 5, reinterpret_cast<PDEVOPENDATA>(&dop), image->hDC);
  if (hdc == NULLHANDLE || hdc == HDC_ERROR) QN_ERROR();
  SIZEL page = {0, 0};
  const HPS hps = hdc != NULLHANDLE && hdc != HDC_ERROR
                      ? GpiCreatePS(NULLHANDLE, hdc, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC)
                      : NULLHANDLE;
  // Room for the header and a full table of 256 colours, which an 8-bit read fills and
  // getColorModel reads.
  auto *info = static_cast<BITMAPINFO2 *>(awtAlloc(sizeof(BITMAPINFOHEADER2) + 256 * sizeof(RGB2)));
  BYTE *buffer = nullptr;
  ULONG rowBytes = 0;
  HObject *model = nullptr;
  {
    NestedServerLock lock;
    if (info != nullptr) {
      info->cbFix = sizeof(BITMAPINFOHEADER2);
      info->cx = static_cast<ULONG>(image->dstW);
      info->cy = static_cast<ULONG>(image->dstH);
      info->cPlanes = 1;
      info->cclrUsed = info->cclrImportant = 256;
      if (!GpiQueryBitmapInfoHeader(image->hBitmap, reinterpret_cast<PBITMAPINFOHEADER2>(info))) QN_ERROR();
      info->cbFix = sizeof(BITMAPINFOHEADER2);
      // Reduces the formats to the two that the row loop handles: a 4-bit bitmap is read as 8
      // bits, a 16-bit one as 24. The header query before this stored the bitmap's own depth.
      info->cBitCount = info->cBitCount <= 8 ? 8 : 24;
      info->cclrUsed = info->cclrImportant = 256;
      // Rows are padded to 32 bits: 24 bits and dstW = 10 give (240 + 31) / 32 = 8 words, so 32
      // bytes.
      rowBytes = ((info->cBitCount * static_cast<ULONG>(image->dstW) + 31u) / 32u) * 4u;
      buffer = static_cast<BYTE *>(awtAlloc(static_cast<size_t>(image->dstH) * rowBytes));
      if (buffer != nullptr && GpiQueryBitmapBits(image->hps, 0, image->dstH, buffer, info) == GPI_ALTERROR)
        QN_ERROR();
      // Has to follow the query of the bits, which also fills in the colour table.
      model = getColorModel(image, info);
      if (HObject *consumer = consumerOf(source); consumer != nullptr && !exceptionOccurred(ee))
        execute_java_dynamic_method(ee, consumer, "setColorModel", "(Ljava/awt/image/ColorModel;)V", model);
    }
  }
  // Kept aside because info is freed before the loop. The 8 used without info reaches no pixels,
  // as buffer is null then and the row test returns first.
  const ULONG bitCount = info != nullptr ? info->cBitCount : 8;
  if (hps != NULLHANDLE && !GpiDestroyPS(hps)) QN_ERROR();
  if (hdc != NULLHANDLE && hdc != HDC_ERROR && DevCloseDC(hdc) == DEV_ERROR) QN_ERROR();
  awtFree(info);
  if (consumerOf(source) == nullptr || exceptionOccurred(ee)) {
    awtFree(buffer);
    AWT_EXIT_VOID(3);
    return nullptr;
  }
  // One array serves all rows and is overwritten for the next one, so a consumer must copy what it
  // wants to keep. A failed buffer ends in the same null row, and so in the same OutOfMemoryError.
  HObject *row = buffer != nullptr ? ArrayAlloc(bitCount == 8 ? T_BYTE : T_INT, image->dstW) : nullptr;
  if (row == nullptr) {
    awtFree(buffer);
    AWT_EXIT_VOID(4);
    return kOutOfMemory;
  }
  for (LONG y = 0; y < image->dstH; ++y) {
    HObject *consumer = consumerOf(source);
    if (consumer == nullptr) break;
    // The bitmap is stored bottom-up while the consumer was promised top-down: with dstH = 20, y =
    // 0 reads stored row 19 and y = 19 reads row 0.
    const BYTE *src = buffer + static_cast<size_t>(image->dstH - 1 - y) * rowBytes;
    if (bitCount == 8) {
      std::memcpy(unhand(row), src, static_cast<size_t>(image->dstW));
      execute_java_dynamic_method(ee, consumer, "setPixels", "(IIIILjava/awt/image/ColorModel;[BII)V",
                                  (intptr_t)0, (intptr_t)y, (intptr_t)image->dstW, (intptr_t)1, model, row,
                                  (intptr_t)0, (intptr_t)image->dstW);
    } else {
      auto *out = static_cast<int32_t *>(unhand(row));
      // The bytes of a 24-bit pel lie in the order blue, green, red: 0x30, 0x20, 0x10 become
      // 0x102030, matching the masks of the model.
      for (LONG x = 0; x < image->dstW; ++x, src += 3)
        out[x] = static_cast<int32_t>(static_cast<uint32_t>(src[2]) << 16 |
                                      static_cast<uint32_t>(src[1]) << 8 | src[0]);
      execute_java_dynamic_method(ee, consumer, "setPixels", "(IIIILjava/awt/image/ColorModel;[III)V",
                                  (intptr_t)0, (intptr_t)y, (intptr_t)image->dstW, (intptr_t)1, model, row,
                                  (intptr_t)0, (intptr_t)image->dstW);
    }
    // Stops at the first exception, so no further Java code runs on top of it; the buffer is still
    // freed below.
    if (exceptionOccurred(ee)) break;
  }
  awtFree(buffer);
  AWT_EXIT_VOID(1);
  return nullptr;
}

}  // namespace

extern "C" {

// Array elements are bytes, hence a source depth of 8; reply is traced after setPixels has set it
// on whatever path it took.
void Ivelk_awt_image_ImageRepresentation_setBytePixels(
    Dvelk_awt_image_ImageRepresentation_setBytePixels *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  setPixels(awt_trace_, block, 8);
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

// Array elements are ints, hence 32 bits a source pixel.
void Ivelk_awt_image_ImageRepresentation_setIntPixels(
    Dvelk_awt_image_ImageRepresentation_setIntPixels *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  setPixels(awt_trace_, block, 32);
  AWT_EXIT(1, "reply=%li", (long)block->reply);
}

void Ivelk_awt_image_ImageRepresentation_offscreenInit(
    Dvelk_awt_image_ImageRepresentation_offscreenInit *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  HObject *irh = block->irh;
  if (irh == nullptr) {
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  NestedServerLock lock;
  Classvelk_awt_image_ImageRepresentation *ir = repOf(irh);
  const auto w = static_cast<int32_t>(ir->width), h = static_cast<int32_t>(ir->height);
  if (w <= 0 || h <= 0) {
    AWT_TRACE("%s", kIllegalArgument);
    block->exception = kIllegalArgument;
    AWT_EXIT_VOID(3);
    return;
  }
  // Four bytes a pel at most; beyond the ceiling no bitmap is tried.
  if (static_cast<int64_t>(w) * h * 4 > static_cast<int64_t>(AWT_IMAGE_MAX_BYTES)) {
    AWT_TRACE("%s", kOutOfMemory);
    block->exception = kOutOfMemory;
    AWT_EXIT_VOID(4);
    return;
  }
  AwtImage *image = Construct();
  if (image == nullptr) {
    AWT_TRACE("%s", kOutOfMemory);
    block->exception = kOutOfMemory;
    AWT_EXIT_VOID(4);
    return;
  }
  AWT_TRACE("IRH=%x:imageRepOffscreenInit(%d, %d)->", (unsigned)(uintptr_t)irh, (int)w, (int)h);
  // The image is not yet tied to the Java object at this point, so it has to be destroyed here or
  // nothing would hold it any more.
  if (!Create(image, irh, w, h)) {
    AWT_TRACE("%s", kOutOfMemory);
    block->exception = kOutOfMemory;
    Destruct(image);
    AWT_EXIT_VOID(5);
    return;
  }
  // Stored only after Create succeeded, so the Java object never points to a half-made image. This
  // is the address of the record, which imageOfRecord turns back into the image.
  ir->pData = reinterpret_cast<intptr_t>(imageRecordOf(image));
  // Replaces the earlier flags. The off-screen sendPixels native refuses a representation that
  // lacks these bits.
  ir->availinfo = IMAGE_OFFSCRNINFO;
  AWT_TRACE("%x\n", (unsigned)ir->pData);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_image_ImageRepresentation_finish(Dvelk_awt_image_ImageRepresentation_finish *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  if (block->irh == nullptr) {
    block->reply = 0;
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  NestedServerLock lock;
  AwtImage *image = image_getpImage(block->irh);
  // With no image there is nothing to release and the reply is 0; otherwise it is what
  // freeRenderData returns.
  block->reply = image != nullptr ? static_cast<long>(freeRenderData(image, block->force != 0)) : 0;
  AWT_EXIT(1, "ret %d", (int)block->reply);
}

void Ivelk_awt_image_ImageRepresentation_imageDraw(Dvelk_awt_image_ImageRepresentation_imageDraw *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  AWT_TRACE("imageDraw args irh=%x gh=%x x=%d y=%d c=%p", (unsigned)(uintptr_t)block->irh,
            (unsigned)(uintptr_t)block->gh, (int)block->x, (int)block->y, some(block->c));
  if (block->irh == nullptr || block->gh == nullptr) {
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  NestedServerLock lock;
  Classvelk_awt_image_ImageRepresentation *ir = repOf(block->irh);
  // Each bit of IMAGE_DRAWINFO must be set. An image that is not that far yet is skipped without
  // an exception.
  if ((ir->availinfo & IMAGE_DRAWINFO) != IMAGE_DRAWINFO) {
    AWT_TRACE("No IMAGE_DRAWINFO");
    AWT_EXIT_VOID(3);
    return;
  }
  GraphicRecord *rec = graphicRecordOf(block->gh);
  // A representation already disposed, or a graphics without a record, draws nothing and raises
  // nothing.
  if (ir->pData != 0 && rec != nullptr)
    AwtGraphicsDrawImage(&rec->gd, imageOfRecord(ir->pData), static_cast<LONG>(block->x),
                         static_cast<LONG>(block->y), block->c, block->gh);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_image_ImageRepresentation_disposeImage(
    Dvelk_awt_image_ImageRepresentation_disposeImage *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  if (block->irh == nullptr) {
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  NestedServerLock lock;
  Classvelk_awt_image_ImageRepresentation *ir = repOf(block->irh);
  if (ir->pData != 0) {
    AWT_TRACE("%x:imageDestroy()\n", (unsigned)ir->pData);
    AwtImage *image = imageOfRecord(ir->pData);
    // A busy image is in use further up this thread's stack, by a conversion or a read-back whose
    // Java code led here. Destroying it now would take the buffers from under that work, so it is
    // only marked.
    if (image->busy != 0)
      image->disposeLater = TRUE;
    else
      Destruct(image);
    // Cleared in both cases, so that a second dispose does nothing and later draws no longer find
    // the image.
    ir->pData = 0;
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_image_OffScreenImageSource_sendPixels(Dvelk_awt_image_OffScreenImageSource_sendPixels *block) {
  AWT_ENTRY(AWT_MASK_IMAGE, "ptr=%p", some(block));
  // A missing source and a source without a representation end in the same NullPointerException.
  HObject *ir = block->osish != nullptr
                    ? unhandAs<Classvelk_awt_image_OffScreenImageSource>(block->osish)->baseIR
                    : nullptr;
  if (ir == nullptr) {
    AWT_TRACE("%s", kNullPointer);
    block->exception = kNullPointer;
    AWT_EXIT_VOID(2);
    return;
  }
  if ((repOf(ir)->availinfo & IMAGE_OFFSCRNINFO) != IMAGE_OFFSCRNINFO) {
    AWT_TRACE("%s", kIllegalArgument);
    block->exception = kIllegalArgument;
    AWT_EXIT_VOID(3);
    return;
  }
  AwtImage *image = image_getpImage(ir);
  if (image == nullptr) {
    AWT_TRACE("%s", kOutOfMemory);
    block->exception = kOutOfMemory;
    AWT_EXIT_VOID(4);
    return;
  }
  if (image->hDC == NULLHANDLE) {
    // Only off-screen images have a bitmap to read back.
    AWT_TRACE("%s", kIllegalArgument);
    block->exception = kIllegalArgument;
    AWT_EXIT_VOID(5);
    return;
  }
  const char *e = nullptr;
  {
    // The scope ends before the result is looked at. If the consumer disposed of the image
    // meanwhile, it may be gone after this block, so image is not used below.
    AwtImageInUse inUse(image);
    dropStaleException();
    e = sendPixels(image, block->osish);
  }
  // An exception from the consumer's Java code takes precedence over the one sendPixels returned.
  if (const char *java = takeJavaException()) e = java;
  if (e != nullptr) {
    AWT_TRACE("%s", e);
    block->exception = e;
  }
  AWT_EXIT_VOID(1);
}

}  // extern "C"
