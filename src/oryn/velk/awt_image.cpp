// Image records and the process-wide colour set-up: the two bitmap headers
// all images share, the 256-entry colour table of 8-bit images, the colour
// cube that maps an RGB value to a table index, and the colour mapping in
// both directions.
//
// Colour cube: 13 red x 15 green x 7 blue levels; level k of n steps
// stands for k * 255 / n. Cell (R, G, B) at R * 105 + G * 7 + B holds the
// colour-table index of that level colour (0 also means "not set yet").
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_image.h"
#include "velk/awt_memory.h"
#include "velk/java_records.h"

// Shared by all images: Create and BufInit store their own cx and cy here just before
// GpiCreateBitmap, so the sizes left behind belong to the last image. A non-null pointer also
// tells InitializePalette that its work is done.
BITMAPINFO2 *gpBitmapInfo = nullptr;
BITMAPINFO2 *gpTransMaskInfo = nullptr;
BYTE colourCube[13 * 15 * 7];
// Stays 0 until InitializePalette has asked the device. DitherMap and PixelColor pick their pixel
// format by it: 16, other depths above 8, or table index.
LONG screenDepth = 0;

namespace {

constexpr LONG kEntries = 256;
// Flags byte of a working palette entry. AllocateColor tests only for kFree, so the two other
// values both mean that the entry is taken.
constexpr BYTE kFree = 0;
constexpr BYTE kReserved = 1;
constexpr BYTE kAllocated = 4;

// Device-open data of every memory context made here: the driver only.
char kDisplay[] = "DISPLAY";
DEVOPENSTRUC dop = {nullptr, kDisplay, nullptr, nullptr, nullptr};
PDEVOPENDATA pdevopendata = reinterpret_cast<PDEVOPENDATA>(&dop);

Classvelk_awt_image_ImageRepresentation *repOf(HObject *irh) {
  return unhandAs<Classvelk_awt_image_ImageRepresentation>(irh);
}

RGB2 *colourTable(BITMAPINFO2 *info) {
  return reinterpret_cast<RGB2 *>(reinterpret_cast<BYTE *>(info) + info->cbFix);
}

// Gives pointers the void type that %p needs in the trace calls.
void *some(void *p) { return p; }

// Limits the upper end only; a negative component passes through unchanged.
LONG clamp255(LONG v) { return v > 255 ? 255 : v; }

// Bytes of one mask row.
ULONG maskRowBytes(LONG w) { return ((static_cast<ULONG>(w) + 31u) & ~31u) / 8u; }

BITMAPINFO2 *newInfo(LONG entries, USHORT bitCount) {
  auto *info = static_cast<BITMAPINFO2 *>(awtAlloc(sizeof(BITMAPINFOHEADER2) + entries * sizeof(RGB2)));
  if (info == nullptr) return nullptr;
  info->cbFix = sizeof(BITMAPINFOHEADER2);
  info->cPlanes = 1;
  info->cBitCount = bitCount;
  info->cclrUsed = static_cast<ULONG>(entries);
  info->cclrImportant = static_cast<ULONG>(entries);
  return info;
}

// A memory context and a micro space on it; the page size 0 x 0 takes the
// size of the bitmap selected later.
HPS memoryPS(HDC *hdcOut, LONG cx, LONG cy, HDC compatible = NULLHANDLE) {
  const HDC hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 5, pdevopendata, compatible);
  if (hdc == NULLHANDLE || hdc == HDC_ERROR) {
    QN_ERROR();
    *hdcOut = NULLHANDLE;
    return NULLHANDLE;
  }
  SIZEL size = {cx, cy};
  const HPS hps = GpiCreatePS(NULLHANDLE, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  // The device context is handed back even when the space could not be made, so that the caller
  // can still close it.
  if (hps == NULLHANDLE) QN_ERROR();
  *hdcOut = hdc;
  return hps;
}

// The space is associated with the device context, so it goes first. Null handles are skipped,
// which lets callers pass whatever memoryPS returned.
void closeMemoryPS(HPS hps, HDC hdc) {
  if (hps != NULLHANDLE && !GpiDestroyPS(hps)) QN_ERROR();
  if (hdc != NULLHANDLE && DevCloseDC(hdc) == DEV_ERROR) QN_ERROR();
}

// Level tables of DitherMap, built on first use.
struct Levels {
  BYTE r[256], g[256], b[256], g16[256];
  BYTE expand[255];  // 16-bit components back to 8 bits
  Levels() {
    for (int i = 0; i < 256; ++i) {
      // The added constant rounds to the nearest level: red 11 gives 252 / 255 = 0, red 12 gives
      // 384 / 255 = 1, and 255 gives 12. Each colour made by level() lands on its own level again,
      // although level() truncates.
      r[i] = static_cast<BYTE>((i * 12 + 120) / 255);
      g[i] = static_cast<BYTE>((i * 14 + 126) / 255);
      b[i] = static_cast<BYTE>((i * 6 + 126) / 255);
      g16[i] = static_cast<BYTE>((i * 252 + 128) / 256);
    }
    // The largest index PixelColor can form is 0xFC = 252, so 255 entries are enough. Values above
    // 248 would pass 255 and are capped: 252 gives 259 before the cap.
    for (int v = 0; v < 255; ++v) expand[v] = static_cast<BYTE>(std::min(255, (v * 255 + 124) / 248));
  }
};

const Levels &levels() {
  static const Levels l;
  return l;
}

LONG level(LONG k, LONG n) { return k * 255 / n; }

// One red step is 15 * 7 = 105 cells; the last cell, (12, 14, 6), is 1260 + 98 + 6 = 1364.
// Arguments are levels, not 0..255 components, and are not checked.
BYTE &cubeCell(LONG r, LONG g, LONG b) { return colourCube[r * 105 + g * 7 + b]; }

// Sets the mask bits of rows y1 .. y2-1, columns x1 .. x2-1 (opaque).
void markOpaque(AwtImage *image, LONG x1, LONG y1, LONG x2, LONG y2) {
  if (image->maskBuf == nullptr) return;
  const ULONG rowBytes = maskRowBytes(image->dstW);
  // Clipping to the image keeps the writes below inside maskBuf; an empty or fully outside
  // rectangle sets nothing.
  x1 = std::max<LONG>(x1, 0);
  y1 = std::max<LONG>(y1, 0);
  x2 = std::min(x2, image->dstW);
  y2 = std::min(y2, image->dstH);
  for (LONG y = y1; y < y2; ++y) {
    // Rows are stored bottom-up: with dstH 10, top row 0 is the tenth row of the buffer.
    BYTE *row = image->maskBuf + static_cast<size_t>(image->dstH - 1 - y) * rowBytes;
    // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
    for (LONG x = x1; x < x2; ++x) row[x >> 3] |= static_cast<BYTE>(0x80u >> (x & 7));
  }
}

}  // namespace

extern "C" {

// Returns the image embedded in a larger ImageRecord; imageRecordOf leads back to the allocated
// block. Handles and buffers not set here are later tested against null, so the block has to come
// zeroed from awtAlloc.
AwtImage *Construct(void) {
  AWT_ENTRY_VOID(AWT_MASK_IMAGE);
  auto *rec = static_cast<ImageRecord *>(awtAlloc(sizeof(ImageRecord)));
  if (rec == nullptr) {
    AWT_EXIT(2, "reply=%p", some(nullptr));
    return nullptr;
  }
  rec->cd.objectType = OBJTYPE_IMAGE;
  AwtImage *image = &rec->image;
  image->depth = 8;
  if (gpBitmapInfo == nullptr) InitializePalette(image, WinQueryWindowDC(HWND_DESKTOP));
  // Must follow InitializePalette, which sets screenDepth. Depth 24 matches the bit count that it
  // then puts into the shared header.
  if (screenDepth > 8) image->depth = 24;
  AWT_EXIT(1, "reply=%p", some(image));
  return image;
}

// Copies sizes and hints once; buffers and bitmaps are made later, on demand, from these copies.
void Init(AwtImage *image, HObject *irh) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,irh=%p", some(image), some(irh));
  const Classvelk_awt_image_ImageRepresentation *ir = repOf(irh);
  image->irh = irh;
  image->dstW = static_cast<LONG>(ir->width);
  image->dstH = static_cast<LONG>(ir->height);
  image->srcW = static_cast<LONG>(ir->srcW);
  image->srcH = static_cast<LONG>(ir->srcH);
  image->hints = static_cast<LONG>(ir->hints);
  AWT_EXIT_VOID(1);
}

// Makes the record on the first call after both width and height are known and keeps its address
// in pData, so later calls return the same image. Before that, or when creation fails, the result
// is null and pData stays 0, so the next call tries again.
AwtImage *image_getpImage(HObject *irh) {
  AWT_ENTRY(AWT_MASK_IMAGE, "irh=%p", some(irh));
  Classvelk_awt_image_ImageRepresentation *ir = repOf(irh);
  if (ir->pData == 0 && (ir->availinfo & (IMAGE_WIDTH | IMAGE_HEIGHT)) == (IMAGE_WIDTH | IMAGE_HEIGHT)) {
    // A row of 100 pixels counts as 300 bytes of colour and 16 bytes of mask, so 316 times the
    // height is held against the ceiling. BufInit and GetMaskBuf do no size check of their own.
    const int64_t w = static_cast<int32_t>(ir->width), h = static_cast<int32_t>(ir->height);
    // 24 bits per pixel and the mask, at most: an image beyond the
    // ceiling is never made, whatever its producer claims.
    const int64_t need = h * (((24 * w + 31) & ~int64_t{31}) / 8 + (w + 31) / 8);
    if (w <= 0 || h <= 0 || static_cast<int32_t>(ir->srcW) <= 0 || static_cast<int32_t>(ir->srcH) <= 0 ||
        need > static_cast<int64_t>(AWT_IMAGE_MAX_BYTES)) {
      AWT_EXIT(2, "reply=%p size %lldx%lld", some(nullptr), static_cast<long long>(w),
               static_cast<long long>(h));
      return nullptr;
    }
    if (AwtImage *image = Construct()) {
      Init(image, irh);
      ir->pData = reinterpret_cast<intptr_t>(imageRecordOf(image));
    }
  }
  AwtImage *image = ir->pData != 0 ? &reinterpret_cast<ImageRecord *>(ir->pData)->image : nullptr;
  AWT_EXIT(1, "reply=%p", some(image));
  return image;
}

// Makes an image that is drawn into through its own presentation space, with the bitmap selected,
// instead of being filled through dataBuf. On failure it returns 0 and leaves the handles in the
// record for Destruct.
ULONG Create(AwtImage *image, HObject *irh, LONG w, LONG h) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,irh=%p,w=%li,h=%li", some(image), some(irh), (long)w, (long)h);
  image->irh = irh;
  image->srcW = image->dstW = w;
  image->srcH = image->dstH = h;
  image->hps = memoryPS(&image->hDC, w, h);
  gpBitmapInfo->cx = static_cast<ULONG>(w);
  gpBitmapInfo->cy = static_cast<ULONG>(h);
  image->hBitmap =
      GpiCreateBitmap(image->hps, reinterpret_cast<PBITMAPINFOHEADER2>(gpBitmapInfo), 0, nullptr, nullptr);
  if (image->hBitmap == NULLHANDLE) {
    QN_ERROR();
    AWT_EXIT(2, "reply=0");
    return 0;
  }
  CHECK_QN(GpiSetBitmap(image->hps, image->hBitmap), HBM_ERROR, "GpiSetBitmap(hps, hBitmap)");
  CHECK_QN(GpiSetColor(image->hps, CLR_TRUE), 0, "GpiSetColor(hps, CLR_TRUE)");
  CHECK_QN(GpiSetColor(image->hps, CLR_BACKGROUND), 0, "GpiSetColor(hps, CLR_BACKGROUND)");
  // Each GpiSetColor replaces the one before, so the fill below runs in this colour.
  CHECK_QN(GpiSetColor(image->hps, SYSCLR_WINDOW), 0, "GpiSetColor(hps, SYSCLR_WINDOW)");
  // The target corners include the last pixel, the source corners lie one beyond it: a width of
  // 100 gives 99 and 100. ROP_PATCOPY reads no source, hence the null source space.
  POINTL pts[4] = {{0, 0}, {w - 1, h - 1}, {0, 0}, {w, h}};
  CHECK_QN(GpiWCBitBlt(image->hps, NULLHANDLE, 4, pts, ROP_PATCOPY, BBO_IGNORE), GPI_ERROR,
           "GpiWCBitBlt(hps, 0, 4, pts, ROP_PATCOPY, BBO_IGNORE)");
  AWT_EXIT(1, "reply=1");
  return 1;
}

// Allocates the pixel buffer and its bitmap on the first call and returns the same buffer
// afterwards. The bitmap is not selected into the space here.
BYTE *BufInit(AwtImage *image) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p", some(image));
  if (image->dataBuf != nullptr) {
    AWT_EXIT(2, "reply=%p", some(image->dataBuf));
    return image->dataBuf;
  }
  // Rows are padded to 32 bits, and cx is derived from the padded row so that bitmap and buffer
  // agree. Five pixels at 8 bits take 8 bytes and give cx 8; at 24 bits they take 16 bytes and
  // give cx 5.
  image->scanBytes = ((image->depth * static_cast<ULONG>(image->dstW) + 31u) & ~31u) / 8u;
  gpBitmapInfo->cx = image->scanBytes * 8u / image->depth;
  gpBitmapInfo->cy = static_cast<ULONG>(image->dstH);
  HDC hdc = NULLHANDLE;
  const HPS hps = memoryPS(&hdc, 0, 0);
  image->hBitmap =
      GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(gpBitmapInfo), 0, nullptr, nullptr);
  if (image->hBitmap == NULLHANDLE) QN_ERROR();
  image->dataBuf = static_cast<BYTE *>(awtAlloc(static_cast<size_t>(image->dstH) * image->scanBytes));
  // Only the space is kept. hDC stays null for such an image, and Destruct gets the device context
  // back from the space.
  image->hps = hps;
  AWT_EXIT(1, "reply=%p", some(image->dataBuf));
  return image->dataBuf;
}

// With create 0 this only looks up the mask. Otherwise the first call makes the bitmap and buffer,
// using a temporary space that is closed again at the end.
BYTE *GetMaskBuf(AwtImage *image, ULONG create) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,create=%lu", some(image), (unsigned long)create);
  if (image->maskBuf == nullptr && create != 0) {
    gpTransMaskInfo->cx = (static_cast<ULONG>(image->dstW) + 31u) & ~31u;
    gpTransMaskInfo->cy = static_cast<ULONG>(image->dstH);
    HDC hdc = NULLHANDLE;
    const HPS hps = memoryPS(&hdc, 0, 0);
    image->hTransparencyMask =
        GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(gpTransMaskInfo), 0, nullptr, nullptr);
    if (image->hTransparencyMask == NULLHANDLE) QN_ERROR();
    const size_t bytes = static_cast<size_t>(image->dstH) * maskRowBytes(image->dstW);
    image->maskBuf = static_cast<BYTE *>(awtAlloc(bytes));
    if (image->maskBuf != nullptr) {
      if (image->hints & HINTS_COMPLETESCANLINES) {
        // BufDone records no region in this mode, so there is no delivered area to look up and the
        // whole mask starts opaque.
        std::memset(image->maskBuf, 0xFF, bytes);
      } else if (image->hRgn != NULLHANDLE) {
        // What was delivered before the first transparent pixel stays
        // visible: the area recorded so far is opaque.
        RECTL rects[64];
        // Rectangles are fetched in batches of 64, counted from 1: 130 of them arrive as 64, 64
        // and 2, and the short batch ends the loop. BufDone stored rows counted from the top in
        // yBottom and yTop, which is why they go to markOpaque unchanged.
        RGNRECT ctl = {1, 64, 0, RECTDIR_LFRT_TOPBOT};
        while (GpiQueryRegionRects(image->hps, image->hRgn, nullptr, &ctl, rects) && ctl.crcReturned > 0) {
          for (ULONG i = 0; i < ctl.crcReturned; ++i)
            markOpaque(image, rects[i].xLeft, rects[i].yBottom, rects[i].xRight, rects[i].yTop);
          if (ctl.crcReturned < ctl.crc) break;
          ctl.ircStart += ctl.crcReturned;
        }
      }
    }
    closeMemoryPS(hps, hdc);
  }
  // The drawing copy is stale now. A colour word of 0 (black) is never
  // prepared, so the copy must not be used for it either.
  image->preparedColour = 0;
  image->devCopyReady = FALSE;
  AWT_EXIT(1, "reply=%p", some(image->maskBuf));
  return image->maskBuf;
}

// Gives null unless the pixels are hinted to come top-down, left to right, or when memory runs
// out. The buffer has two entries more than the row has pixels.
DitherError *GetDitherBuf(AwtImage *image) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p", some(image));
  if ((image->hints & HINTS_TOPDOWNLEFTRIGHT) && image->ditherBuf == nullptr)
    image->ditherBuf =
        static_cast<DitherError *>(awtAlloc((static_cast<size_t>(image->dstW) + 2) * sizeof(DitherError)));
  AWT_EXIT(1, "reply=%p", some(image->ditherBuf));
  return image->ditherBuf;
}

// Follows the rule of GetDitherBuf, but allocates only if want is set; a buffer made earlier is
// returned even when want is 0.
LONG *AlphaSetup(AwtImage *image, ULONG want) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,want=%lu", some(image), (unsigned long)want);
  if ((image->hints & HINTS_TOPDOWNLEFTRIGHT) && want != 0 && image->alphaBuf == nullptr)
    image->alphaBuf = static_cast<LONG *>(awtAlloc((static_cast<size_t>(image->dstW) + 2) * sizeof(LONG)));
  AWT_EXIT(1, "reply=%p", some(image->alphaBuf));
  return image->alphaBuf;
}

ULONG *GetRecodeBuf(AwtImage *image, ULONG create) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,create=%lu", some(image), (unsigned long)create);
  if (image->recodeBuf == nullptr && create != 0) {
    image->recodeBuf = static_cast<ULONG *>(awtAlloc(256 * sizeof(ULONG)));
    image->isRecodedBuf = static_cast<BYTE *>(awtAlloc(256));
    // The test above looks at recodeBuf alone, so it goes back to null when the flags could not be
    // allocated, and a later call tries again.
    if (image->isRecodedBuf == nullptr) {
      awtFree(image->recodeBuf);
      image->recodeBuf = nullptr;
    }
  }
  AWT_EXIT(1, "reply=%p", some(image->recodeBuf));
  return image->recodeBuf;
}

// Every call clears all 256 flags, so fetch the pointer once per pass; a second call forgets the
// marks set so far. It never allocates: GetRecodeBuf has to come first.
BYTE *GetIsRecodedBuf(AwtImage *image) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p", some(image));
  if (image->isRecodedBuf != nullptr) std::memset(image->isRecodedBuf, 0, 256);
  AWT_EXIT(1, "reply=%p", some(image->isRecodedBuf));
  return image->isRecodedBuf;
}

// The image keeps ownership; Destruct deletes the bitmap.
HBITMAP GetDDB(AwtImage *image) { return image->hBitmap; }

// Records rows y1 .. y2-1, columns x1 .. x2-1 as delivered, after their pixels are in dataBuf.
// Complete scan lines are tracked by a flag per row, other deliveries by a region that GetMaskBuf
// may need later. The coordinates are not clipped here, so they must lie inside the image.
void BufDone(AwtImage *image, LONG x1, LONG y1, LONG x2, LONG y2) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,x1=%li,y1=%li,x2=%li,y2=%li", some(image), (long)x1, (long)y1, (long)x2,
            (long)y2);
  LONG topY = y1;
  if (image->hints & HINTS_COMPLETESCANLINES) {
    if (image->lineDone == nullptr) image->lineDone = static_cast<BYTE *>(awtAlloc(image->dstH));
    if (image->lineDone != nullptr) {
      const ULONG maskBytes = maskRowBytes(image->dstW);
      // Rows not delivered yet above the new ones show a copy of the row
      // below them until their own pixels come (interlaced images coarse
      // first).
      for (LONG y = y1 - 1; y >= 0 && image->lineDone[y] == 0; --y) {
        // Going upwards lets one delivered row spread: with y1 = 4, row 3 copies row 4, then row 2
        // copies row 3, until a delivered row stops the loop. Whole rows are copied, whatever x1
        // and x2 are.
        BYTE *data = image->dataBuf;
        std::memcpy(data + static_cast<size_t>(image->dstH - 1 - y) * image->scanBytes,
                    data + static_cast<size_t>(image->dstH - 2 - y) * image->scanBytes, image->scanBytes);
        if (image->maskBuf != nullptr)
          std::memcpy(image->maskBuf + static_cast<size_t>(image->dstH - 1 - y) * maskBytes,
                      image->maskBuf + static_cast<size_t>(image->dstH - 2 - y) * maskBytes, maskBytes);
        topY = y;
      }
      // Only the delivered rows are marked. The copies above stay 0, so a later delivery may fill
      // them again.
      std::memset(image->lineDone + y1, 1, static_cast<size_t>(y2 - y1));
    }
  } else {
    RECTL r = {x1, y1, x2, y2};
    const HRGN rgn = GpiCreateRegion(image->hps, 1, &r);
    if (rgn == NULLHANDLE || rgn == HRGN_ERROR) {
      QN_ERROR();
    } else if (image->hRgn != NULLHANDLE) {
      // The new area is merged into the image's region and the temporary one destroyed; the very
      // first region is kept by the image instead.
      if (GpiCombineRegion(image->hps, image->hRgn, image->hRgn, rgn, CRGN_OR) == RGN_ERROR) QN_ERROR();
      if (!GpiDestroyRegion(image->hps, rgn)) QN_ERROR();
    } else {
      image->hRgn = rgn;
    }
  }
  image->nLastLine = std::max(image->nLastLine, y2);
  HObject *newbits = image->irh != nullptr ? repOf(image->irh)->newbits : nullptr;
  if (newbits != nullptr) {
    auto *r = unhandAs<Classjava_awt_Rectangle>(newbits);
    r->x = x1;
    // The reported area starts at the highest copied row: y1 = 4, y2 = 5 and topY = 2 give y 2 and
    // height 3.
    r->y = topY;
    r->width = x2 - x1;
    r->height = y2 - topY;
  }
  AWT_EXIT_VOID(1);
}

// Drops the working buffers but keeps pixels, mask and bitmaps. The result is 1 only if force is 0
// and the top-down hint was not yet set; as the hint is set here, the next call returns 0 and
// GetDitherBuf can then allocate.
ULONG freeRenderData(AwtImage *image, ULONG force) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,force=%lu", some(image), (unsigned long)force);
  awtFree(image->ditherBuf);
  awtFree(image->alphaBuf);
  awtFree(image->recodeBuf);
  awtFree(image->isRecodedBuf);
  awtFree(image->lineDone);
  image->ditherBuf = nullptr;
  image->alphaBuf = nullptr;
  image->recodeBuf = nullptr;
  image->isRecodedBuf = nullptr;
  image->lineDone = nullptr;
  if (image->hRgn != NULLHANDLE) {
    if (!GpiDestroyRegion(image->hps, image->hRgn)) QN_ERROR();
    image->hRgn = NULLHANDLE;
  }
  const ULONG again = (force == 0 && !(image->hints & HINTS_TOPDOWNLEFTRIGHT)) ? 1 : 0;
  image->hints |= HINTS_TOPDOWNLEFTRIGHT;
  AWT_EXIT(1, "reply=%lu", (unsigned long)again);
  return again;
}

// The order matters: a selected bitmap cannot be deleted, the region needs the space to be
// destroyed, and the device context can be queried only while the space exists.
void Destruct(AwtImage *image) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p", some(image));
  if (image->hDC != NULLHANDLE && image->hps != NULLHANDLE)
    CHECK_QN(GpiSetBitmap(image->hps, NULLHANDLE), HBM_ERROR, "GpiSetBitmap(hps, 0)");
  if (image->hBitmap != NULLHANDLE && !GpiDeleteBitmap(image->hBitmap)) QN_ERROR();
  if (image->hTransparencyMask != NULLHANDLE && !GpiDeleteBitmap(image->hTransparencyMask)) QN_ERROR();
  if (image->hRgn != NULLHANDLE && !GpiDestroyRegion(image->hps, image->hRgn)) QN_ERROR();
  HDC hdc = image->hDC;
  if (image->hps != NULLHANDLE) {
    if (hdc == NULLHANDLE) {
      hdc = GpiQueryDevice(image->hps);
      if (hdc == HDC_ERROR) hdc = NULLHANDLE;
    }
    if (!GpiDestroyPS(image->hps)) QN_ERROR();
  }
  if (hdc != NULLHANDLE && DevCloseDC(hdc) == DEV_ERROR) QN_ERROR();
  awtFree(image->ditherBuf);
  awtFree(image->alphaBuf);
  awtFree(image->recodeBuf);
  awtFree(image->isRecodedBuf);
  awtFree(image->lineDone);
  awtFree(image->dataBuf);
  awtFree(image->maskBuf);
  // The image lies inside the record, so the record's address is the one to free.
  awtFree(imageRecordOf(image));
  AWT_EXIT_VOID(1);
}

// Fills the palette in three passes: named colours, every second level of the cube, then the
// remaining cells by allocation or nearest match.
void InitializePalette(AwtImage *image, HDC hdc) {
  AWT_ENTRY(AWT_MASK_IMAGE, "image=%p,hdc=%lx", some(image), (unsigned long)hdc);
  if (gpBitmapInfo != nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  gpBitmapInfo = newInfo(kEntries, 8);
  gpTransMaskInfo = newInfo(2, 1);
  if (gpBitmapInfo == nullptr || gpTransMaskInfo == nullptr) {
    // Both headers go together, so gpBitmapInfo is null again and a later image can repeat the
    // set-up.
    awtFree(gpBitmapInfo);
    awtFree(gpTransMaskInfo);
    gpBitmapInfo = gpTransMaskInfo = nullptr;
    AWT_EXIT_VOID(3);
    return;
  }
  RGB2 *mask = colourTable(gpTransMaskInfo);
  // Bit 0 is white and bit 1, which markOpaque sets, is black.
  mask[0] = RGB2{255, 255, 255, 0};
  mask[1] = RGB2{0, 0, 0, 0};

  LONG caps[CAPS_COUNT] = {};
  if (!DevQueryCaps(hdc, 0, CAPS_COUNT, caps)) QN_ERROR();
  screenDepth = caps[CAPS_COLOR_BITCOUNT];
  if (screenDepth > 8) gpBitmapInfo->cBitCount = 24;
  // With at most 256 colours all entries count as taken, so AllocateColor can find screen colours
  // but add none. With more, all start free and are overwritten as colours are added.
  const LONG reserved = caps[CAPS_COLORS] > 256 ? 0 : kEntries;
  AWT_TRACE("screenDepth=%li colors=%li reserved=%li", (long)screenDepth, (long)caps[CAPS_COLORS],
            (long)reserved);

  // Working entries: blue, green, red, flags (the 0x00RRGGBB layout plus a
  // flags byte on top).
  ULONG entries[kEntries] = {};
  const HPS desktop = WinGetPS(HWND_DESKTOP);
  if (desktop == NULLHANDLE) QN_ERROR();
  LONG real[kEntries] = {};
  if (GpiQueryRealColors(desktop, 0, 0, kEntries, real) == GPI_ALTERROR) QN_ERROR();
  if (desktop != NULLHANDLE && !WinReleasePS(desktop)) QN_ERROR();
  for (LONG i = 0; i < kEntries; ++i)
    entries[i] = (static_cast<ULONG>(real[i]) & 0xFFFFFFu) |
                 static_cast<ULONG>(i < reserved ? kReserved : kFree) << 24;

  static const BYTE kNamed[22][3] = {
      {255, 255, 255}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
      {0, 255, 255},   {235, 235, 235}, {224, 224, 224}, {214, 214, 214}, {192, 192, 192}, {162, 162, 162},
      {128, 128, 128}, {105, 105, 105}, {64, 64, 64},    {32, 32, 32},    {255, 128, 128}, {128, 255, 128},
      {128, 128, 255}, {255, 255, 128}, {255, 128, 255}, {128, 255, 255}};
  for (const auto &c : kNamed) (void)AllocateColor(entries, kEntries, c[0], c[1], c[2]);

  std::memset(colourCube, 0, sizeof colourCube);
  // Even levels come first to spread colours over the whole cube: 7 * 8 * 4 = 224 cells, at most
  // 246 entries with the 22 named ones, so a table that starts free cannot run out here.
  for (LONG r = 0; r <= 12; r += 2)
    for (LONG g = 0; g <= 14; g += 2)
      for (LONG b = 0; b <= 6; b += 2)
        if (cubeCell(r, g, b) == 0) {
          const LONG i = AllocateColor(entries, kEntries, level(r, 12), level(g, 14), level(b, 6));
          if (i >= 0) cubeCell(r, g, b) = static_cast<BYTE>(i);
        }

  RGB2 *table = colourTable(gpBitmapInfo);
  auto copyTable = [&] {
    for (LONG i = 0; i < kEntries; ++i)
      table[i] = RGB2{static_cast<BYTE>(entries[i]), static_cast<BYTE>(entries[i] >> 8),
                      static_cast<BYTE>(entries[i] >> 16), 0};
  };
  bool full = false;
  for (LONG b = 0; b <= 6; ++b)
    for (LONG g = 0; g <= 14; ++g)
      for (LONG r = 0; r <= 12; ++r) {
        // A cell whose colour is entry 0 looks unset. It is looked up once more and gets 0 again.
        if (cubeCell(r, g, b) != 0) continue;
        const LONG lr = level(r, 12), lg = level(g, 14), lb = level(b, 6);
        if (!full) {
          const LONG i = AllocateColor(entries, kEntries, lr, lg, lb);
          if (i >= 0) {
            cubeCell(r, g, b) = static_cast<BYTE>(i);
            continue;
          }
          // ClosestMatchPalette reads the table, not the working entries, so the copy must precede
          // its first use. No entry is free by now, so the copy stays final.
          copyTable();
          full = true;
        }
        cubeCell(r, g, b) = static_cast<BYTE>(ClosestMatchPalette(image, table, kEntries, lr, lg, lb));
      }
  if (!full) copyTable();
  AWT_EXIT_VOID(1);
}

// Returns the index of an exact match, else takes the lowest free entry, else gives -1. The scan
// goes on past a free entry so that an existing match further up is not duplicated.
LONG AllocateColor(ULONG *entries, LONG count, LONG r, LONG g, LONG b) {
  AWT_ENTRY(AWT_MASK_COLOR, "r=%li,g=%li,b=%li", (long)r, (long)g, (long)b);
  r = clamp255(r);
  g = clamp255(g);
  b = clamp255(b);
  const ULONG rgb = static_cast<ULONG>(r) << 16 | static_cast<ULONG>(g) << 8 | static_cast<ULONG>(b);
  LONG freeEntry = -1;
  for (LONG i = 0; i < count; ++i) {
    const ULONG flags = entries[i] >> 24;
    // A free entry may still hold a screen colour, but it is not compared, since it may be
    // overwritten.
    if (flags == kFree) {
      if (freeEntry < 0) freeEntry = i;
    } else if ((entries[i] & 0xFFFFFFu) == rgb) {
      AWT_EXIT(1, "found %d", static_cast<int>(i));
      return i;
    }
  }
  if (freeEntry < 0) {
    AWT_EXIT(2, "no room");
    return -1;
  }
  entries[freeEntry] = rgb | static_cast<ULONG>(kAllocated) << 24;
  AWT_EXIT(3, "added %d", static_cast<int>(freeEntry));
  return freeEntry;
}

LONG ClosestMatchPalette(AwtImage *image, const RGB2 *table, LONG count, LONG r, LONG g, LONG b) {
  AWT_ENTRY(AWT_MASK_COLOR, "image=%p,r=%li,g=%li,b=%li", some(image), (long)r, (long)g, (long)b);
  r = clamp255(r);
  g = clamp255(g);
  b = clamp255(b);
  LONG best = 0x7FFFFFFF, bestIndex = 0;
  for (LONG i = 0; i < count; ++i) {
    // Weights 12, 14 and 6 are the cube's steps per component: 10 off in green costs 19600, in
    // blue 3600. The largest sum, about 24.4 million, fits a LONG. Partial sums that reach the
    // best end the test early, and ties keep the lower index.
    const LONG dr = 12 * (table[i].bRed - r);
    LONG d = dr * dr;
    if (d >= best) continue;
    const LONG dg = 14 * (table[i].bGreen - g);
    d += dg * dg;
    if (d >= best) continue;
    const LONG db = 6 * (table[i].bBlue - b);
    d += db * db;
    if (d == 0) {
      AWT_EXIT(2, "exact match %d", static_cast<int>(i));
      return i;
    }
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  AWT_EXIT(1, "best match %d", static_cast<int>(bestIndex));
  return bestIndex;
}

// Components must be 0 .. 255, as they index the level tables unchecked. The value is a table
// index up to 8 bits of screen depth and a 0x00RRGGBB word above.
ULONG DitherMap(AwtImage *, LONG r, LONG g, LONG b) {
  // The last colour asked for and its value; black is answered at once.
  static thread_local ULONG lastRgb = 0xFFFFFFFFu, lastValue = 0;
  static thread_local LONG lastDepth = -1;
  const ULONG rgb = static_cast<ULONG>(r) << 16 | static_cast<ULONG>(g) << 8 | static_cast<ULONG>(b);
  // The depth belongs to the key because the same colour has a different value at another depth.
  if (rgb == lastRgb && lastDepth == screenDepth) return lastValue;
  const Levels &l = levels();
  ULONG value;
  // White becomes 0xF8F8F8: green 255 is scaled to 251 and masked to 248, and PixelColor expands
  // 248 back to 255.
  if (screenDepth == 16)
    value = (static_cast<ULONG>(r) & 0xF8u) << 16 | (static_cast<ULONG>(l.g16[g]) & 0xFCu) << 8 |
            (static_cast<ULONG>(b) & 0xF8u);
  else if (screenDepth > 8)
    value = rgb;
  else
    value = colourCube[l.r[r] * 105 + l.g[g] * 7 + l.b[b]];
  lastRgb = rgb;
  lastValue = value;
  lastDepth = screenDepth;
  return value;
}

// Reverses DitherMap. Above 8 bits the result is a per-thread buffer that the next call
// overwrites; otherwise it points into the shared colour table, so callers must not write to it.
RGB2 *PixelColor(AwtImage *, ULONG p) {
  static thread_local RGB2 colour;
  if (screenDepth == 16) {
    const Levels &l = levels();
    colour = RGB2{l.expand[p & 0xF8u], l.expand[(p >> 8) & 0xFCu], l.expand[(p >> 16) & 0xF8u], 0};
    return &colour;
  }
  if (screenDepth > 8) {
    colour = RGB2{static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16), 0};
    return &colour;
  }
  return &colourTable(gpBitmapInfo)[p & 0xFFu];
}

// Searches the table itself, whereas DitherMap first rounds to a cube level. Needs a successful
// InitializePalette.
LONG ColorMatch(AwtImage *image, LONG r, LONG g, LONG b) {
  return ClosestMatchPalette(image, colourTable(gpBitmapInfo), kEntries, r, g, b);
}

}  // extern "C"
