// The native side of velk.awt.image.ImageRepresentation and
// OffScreenImageSource: image records (a pixel buffer with its palette
// mapping, transparency mask and conversion state, or an off-screen bitmap),
// the process-wide colour set-up, the pixel conversion from Java colour
// models and the drawing of images on graphics.
//
// Everything here runs on the server thread under the server lock.
//
// Pixel buffer: dstH rows of scanBytes bytes, stored bottom-up (image row y
// is buffer row dstH - 1 - y); 8-bit pixels index the colour table of
// gpBitmapInfo, 24-bit pixels are blue, green, red bytes. Mask: the same
// rows of ((dstW + 31) & ~31) / 8 bytes, most significant bit first, 1 for
// opaque.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_records.h"

// ImageObserver bits of availinfo.
#define IMAGE_WIDTH 1
#define IMAGE_HEIGHT 2
#define IMAGE_SOMEBITS 8
#define IMAGE_ALLBITS 32
#define IMAGE_DRAWINFO (IMAGE_WIDTH | IMAGE_HEIGHT | IMAGE_SOMEBITS)
#define IMAGE_OFFSCRNINFO (IMAGE_WIDTH | IMAGE_HEIGHT | IMAGE_SOMEBITS | IMAGE_ALLBITS)

// ImageConsumer hint bits of hints.
#define HINTS_TOPDOWNLEFTRIGHT 2
#define HINTS_COMPLETESCANLINES 4
#define HINTS_SINGLEPASS 8

// The largest pixel buffer one image may have (bytes). An image whose
// stored size needs more is not made: the native names
// java/lang/OutOfMemoryError at once instead of trying.
#define AWT_IMAGE_MAX_BYTES (256u * 1024u * 1024u)

// velk.awt.image.ImageRepresentation, fields in declared order.
typedef struct Classvelk_awt_image_ImageRepresentation {
  HObject *watchers;
  intptr_t pData;  // address of the image record, 0 when none
  HObject *src;
  HObject *image;
  HObject *tag;
  intptr_t srcW;
  intptr_t srcH;
  intptr_t width;
  intptr_t height;
  intptr_t hints;
  intptr_t availinfo;
  intptr_t offscreen;
  HObject *newbits;  // java.awt.Rectangle or null
  intptr_t consuming;
  intptr_t numWaiters;
} Classvelk_awt_image_ImageRepresentation;

// velk.awt.image.OffScreenImageSource, fields in declared order.
typedef struct Classvelk_awt_image_OffScreenImageSource {
  intptr_t width;
  intptr_t height;
  HObject *baseIR;       // the ImageRepresentation of the off-screen image
  HObject *theConsumer;  // java.awt.image.ImageConsumer or null
} Classvelk_awt_image_OffScreenImageSource;

// One colour error entry of the dithering: red, green, blue.
typedef struct DitherError {
  LONG r;
  LONG g;
  LONG b;
} DitherError;

typedef struct AwtImage {
  ULONG depth;  // bits per pixel of dataBuf: 8 or 24
  LONG dstW;
  LONG dstH;
  LONG srcW;
  LONG srcH;
  LONG hints;
  BYTE *dataBuf;
  BYTE *maskBuf;  // null while every delivered pixel is opaque
  ULONG scanBytes;
  HBITMAP hTransparencyMask;
  ULONG preparedColour;  // colour word the drawing copy was prepared with, 0 for none
  HDC hDC;               // off-screen images only
  HBITMAP hBitmap;       // off-screen target, or the drawing copy of a pixel image
  BOOL devCopyReady;
  DitherError *ditherBuf;  // dstW + 2 entries; entry x + 1 is column x's
  LONG *alphaBuf;          // dstW + 2 entries
  ULONG *recodeBuf;        // 256 mapped pixel values
  BYTE *isRecodedBuf;      // 256 flags
  LONG nLastLine;          // one past the lowest row delivered
  BYTE *lineDone;          // dstH flags, scan-line mode
  HRGN hRgn;               // delivered area outside scan-line mode
  HAB hab;                 // always null
  HPS hps;
  HObject *irh;
  // Java code run during a conversion or a read-back may dispose of the
  // image it works on: the record then goes when that work is done.
  ULONG busy;         // conversions and read-backs running on the image
  BOOL disposeLater;  // disposed while busy
} AwtImage;

// An image record: one zero-filled allocation, its address in the
// representation's pData.
typedef struct ImageRecord {
  ComponentData cd;
  AwtImage image;
} ImageRecord;

extern "C" {

// ---- shared colour set-up ---------------------------------------------------

extern BITMAPINFO2 *gpBitmapInfo;     // header + 256 RGB2 entries
extern BITMAPINFO2 *gpTransMaskInfo;  // header + 2 RGB2 entries
extern BYTE colourCube[13 * 15 * 7];
extern LONG screenDepth;

// ---- image buffer and palette (awt_image) -------------------------------------

AwtImage *Construct(void);
void Init(AwtImage *image, HObject *irh);
AwtImage *image_getpImage(HObject *irh);
ULONG Create(AwtImage *image, HObject *irh, LONG w, LONG h);
BYTE *BufInit(AwtImage *image);
BYTE *GetMaskBuf(AwtImage *image, ULONG create);
DitherError *GetDitherBuf(AwtImage *image);
LONG *AlphaSetup(AwtImage *image, ULONG want);
ULONG *GetRecodeBuf(AwtImage *image, ULONG create);
BYTE *GetIsRecodedBuf(AwtImage *image);
HBITMAP GetDDB(AwtImage *image);
void BufDone(AwtImage *image, LONG x1, LONG y1, LONG x2, LONG y2);
ULONG freeRenderData(AwtImage *image, ULONG force);
void Destruct(AwtImage *image);
void InitializePalette(AwtImage *image, HDC hdc);
LONG AllocateColor(ULONG *entries, LONG count, LONG r, LONG g, LONG b);
LONG ClosestMatchPalette(AwtImage *image, const RGB2 *table, LONG count, LONG r, LONG g, LONG b);
ULONG DitherMap(AwtImage *image, LONG r, LONG g, LONG b);
RGB2 *PixelColor(AwtImage *image, ULONG p);
LONG ColorMatch(AwtImage *image, LONG r, LONG g, LONG b);

// The image record holding image.
inline ImageRecord *imageRecordOf(AwtImage *image) {
  return reinterpret_cast<ImageRecord *>(reinterpret_cast<char *>(image) - offsetof(ImageRecord, image));
}

// ---- pixel conversion (awt_image_convert) ---------------------------------------

// Why the last GenericImageConvert on this thread failed on a pixel.
enum ConvertFailure { CONVERT_OK = 0, CONVERT_BAD_INDEX = 1, CONVERT_JAVA_EXCEPTION = 2 };
extern thread_local int convertFailure;

LONG GenericImageConvert(HObject *colormodel, LONG srcX, LONG srcY, LONG srcWidth, LONG srcHeight,
                         const void *srcBuf, LONG srcOff, LONG srcBPP, LONG srcScan, LONG srcTotalWidth,
                         LONG srcTotalHeight, LONG dstTotalWidth, LONG dstTotalHeight, AwtImage *image);

}  // extern "C"

// Marks the image busy for the scope; a disposal meanwhile waits for the end.
class AwtImageInUse {
 public:
  explicit AwtImageInUse(AwtImage *image) : image_(image) { ++image_->busy; }
  ~AwtImageInUse() {
    if (--image_->busy == 0 && image_->disposeLater) Destruct(image_);
  }
  AwtImageInUse(const AwtImageInUse &) = delete;
  AwtImageInUse &operator=(const AwtImageInUse &) = delete;

 private:
  AwtImage *image_;
};
