// Pixel conversion: one rectangle of pixels from a Java image producer,
// read through its colour model, scaled (nearest pixel) to the stored size,
// its transparency written to the mask, its colours mapped to the stored
// form, with Floyd-Steinberg error diffusion when the image arrives
// top-down.
//
// Error buffers hold one entry before column 0 and one after the last: the
// entry of column x is x + 1. While a row is processed each entry holds the
// error for the next row left of the current column and for this row right
// of it; entry 0 carries the error from one call to the next when a call
// does not start at column 0.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "kovai/kovai.h"
#include "velk/awt_diag.h"
#include "velk/awt_image.h"
#include "velk/java_records.h"

thread_local int convertFailure = CONVERT_OK;

namespace {

void *some(const void *p) { return const_cast<void *>(p); }

// Colour-cube offsets of each 8-bit component value: the cube lookup of
// DitherMap as three table reads.
struct CubeIndex {
  USHORT r[256], g[256], b[256];
  CubeIndex() {
    for (int i = 0; i < 256; ++i) {
      r[i] = static_cast<USHORT>((i * 12 + 120) / 255 * 105);
      g[i] = static_cast<USHORT>((i * 14 + 126) / 255 * 7);
      b[i] = static_cast<USHORT>((i * 6 + 126) / 255);
    }
  }
};

const CubeIndex &cubeIndex() {
  static const CubeIndex c;
  return c;
}

// DitherMap on a 16-bit display as three table reads: there each component
// keeps bits of its own, so the pixel value is the OR of the values of its
// components alone.
struct Depth16Form {
  ULONG r[256], g[256], b[256];
  explicit Depth16Form(AwtImage *image) {
    for (LONG i = 0; i < 256; ++i) {
      r[i] = DitherMap(image, i, 0, 0);
      g[i] = DitherMap(image, 0, i, 0);
      b[i] = DitherMap(image, 0, 0, i);
    }
  }
  ULONG operator()(uint32_t rgb) const { return r[rgb >> 16 & 0xFFu] | g[rgb >> 8 & 0xFFu] | b[rgb & 0xFFu]; }
};

// Null above 16 bits, where DitherMap is the colour itself.
const Depth16Form *depth16Form(AwtImage *image) {
  if (screenDepth != 16) return nullptr;
  static const Depth16Form form(image);
  return &form;
}

inline LONG clampByte(LONG v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One Floyd-Steinberg step for error e at the entry of column x (index i
// = x + 1); carried receives the remainder (below right).
inline void distribute(LONG *left, LONG *here, LONG *right, LONG e, LONG &carried) {
  const LONG a = (3 * e) >> 4, b = (5 * e) >> 4, c = (7 * e) >> 4;
  *left += a;
  *here += b;
  *right += c;
  carried = e - a - b - c;
}

enum class Model { Index, Direct, General };

struct Pixel {
  LONG a, r, g, b;
};

// How pixel values of the call's colour model become colours.
struct Reader {
  Model model = Model::General;
  // IndexColorModel
  const int8_t *red = nullptr, *green = nullptr, *blue = nullptr, *alpha = nullptr;
  LONG limit = 0;  // values 0 .. limit-1 index every array
  LONG transparent = -1;
  // DirectColorModel with 8-bit components
  unsigned rs = 0, gs = 0, bs = 0, as = 0;
  bool hasAlpha = false;
  // any other model
  ExecEnv *ee = nullptr;
  HObject *cm = nullptr;
  methodblock *getRGB = nullptr;

  // False when the value cannot be interpreted.
  inline bool read(LONG v, Pixel &p) const {
    switch (model) {
      case Model::Index: {
        if (v < 0 || v >= limit) {
          convertFailure = CONVERT_BAD_INDEX;
          return false;
        }
        p.a = v == transparent ? 0 : alpha != nullptr ? static_cast<uint8_t>(alpha[v]) : 255;
        p.r = static_cast<uint8_t>(red[v]);
        p.g = static_cast<uint8_t>(green[v]);
        p.b = static_cast<uint8_t>(blue[v]);
        return true;
      }
      case Model::Direct: {
        const auto u = static_cast<uint32_t>(v);
        p.r = static_cast<LONG>((u >> rs) & 0xFFu);
        p.g = static_cast<LONG>((u >> gs) & 0xFFu);
        p.b = static_cast<LONG>((u >> bs) & 0xFFu);
        p.a = hasAlpha ? static_cast<LONG>((u >> as) & 0xFFu) : 255;
        return true;
      }
      case Model::General: {
        const auto u =
            static_cast<uint32_t>(do_execute_java_method(ee, cm, "getRGB", "(I)I", getRGB, 0, (intptr_t)v));
        if (exceptionOccurred(ee)) {
          convertFailure = CONVERT_JAVA_EXCEPTION;
          return false;
        }
        p.a = static_cast<LONG>(u >> 24);
        p.r = static_cast<LONG>((u >> 16) & 0xFFu);
        p.g = static_cast<LONG>((u >> 8) & 0xFFu);
        p.b = static_cast<LONG>(u & 0xFFu);
        return true;
      }
    }
    return false;
  }
};

bool isExactly(HObject *obj, const char *name) {
  ClassClass *cls = FindClass(nullptr, name, true);
  return cls != nullptr && obj_classblock(obj) == cls;
}

methodblock *findGetRGB(HObject *cm) {
  const unsigned hash = NameAndTypeToHash("getRGB", "(I)I");
  ClassClass *cls = obj_classblock(cm);
  for (int i = cls->methodtable_len - 1; i >= 0; --i)
    if (cls->methodtable[i] != nullptr && cls->methodtable[i]->fb.ID == hash) return cls->methodtable[i];
  return nullptr;
}

LONG arrayLength(HObject *a) { return a != nullptr ? obj_length(a) : 0; }

void setupIndex(Reader &rd, HObject *cm) {
  auto *icm = unhandAs<Classjava_awt_image_IndexColorModel>(cm);
  if (icm->red == nullptr || icm->green == nullptr || icm->blue == nullptr) {
    rd.limit = 0;  // every value fails
  } else {
    // Values index every array: at most 256, and no more than the
    // shortest array holds.
    rd.limit = std::min({LONG{256}, arrayLength(icm->red), arrayLength(icm->green), arrayLength(icm->blue)});
    rd.red = static_cast<const int8_t *>(unhand(icm->red));
    rd.green = static_cast<const int8_t *>(unhand(icm->green));
    rd.blue = static_cast<const int8_t *>(unhand(icm->blue));
    if (icm->alpha != nullptr) {
      rd.limit = std::min(rd.limit, arrayLength(icm->alpha));
      rd.alpha = static_cast<const int8_t *>(unhand(icm->alpha));
    }
  }
  rd.transparent = static_cast<LONG>(icm->transparent_index);
  rd.model = Model::Index;
}

// The fast path of a DirectColorModel: 8-bit components at offsets a
// shift can reach; false for any other layout.
bool setupDirect(Reader &rd, HObject *cm) {
  auto *dcm = unhandAs<Classjava_awt_image_DirectColorModel>(cm);
  auto offsetOk = [](intptr_t o) { return o >= 0 && o <= 24; };
  if (dcm->red_bits != 8 || dcm->green_bits != 8 || dcm->blue_bits != 8 ||
      (dcm->alpha_bits != 8 && dcm->alpha_bits != 0))
    return false;
  if (!offsetOk(dcm->red_offset) || !offsetOk(dcm->green_offset) || !offsetOk(dcm->blue_offset) ||
      (dcm->alpha_bits == 8 && !offsetOk(dcm->alpha_offset)))
    return false;
  rd.rs = static_cast<unsigned>(dcm->red_offset);
  rd.gs = static_cast<unsigned>(dcm->green_offset);
  rd.bs = static_cast<unsigned>(dcm->blue_offset);
  rd.as = static_cast<unsigned>(dcm->alpha_bits == 8 ? dcm->alpha_offset : 0);
  rd.hasAlpha = dcm->alpha_bits == 8;
  rd.model = Model::Direct;
  return true;
}

struct Span {
  LONG dx1, dx2, dy1, dy2;
  bool scaledX, scaledY;
};

// Destination columns (or rows) whose centres fall inside the source span.
void scaleSpan(LONG src, LONG len, LONG srcTotal, LONG dstTotal, LONG &d1, LONG &d2, bool &scaled) {
  scaled = dstTotal != srcTotal;
  if (!scaled) {
    d1 = src;
    d2 = src + len;
    return;
  }
  const int64_t s = src, e = static_cast<int64_t>(src) + len, st = srcTotal, dt = dstTotal;
  d1 = static_cast<LONG>((2 * s * dt + st - 1) / (2 * st));
  d2 = static_cast<LONG>((2 * e * dt + st - 1) / (2 * st));
}

// The converter of one call, with its working state.
struct Converter {
  AwtImage *image;
  Reader rd;
  Span sp;
  LONG srcX, srcY, srcWidth, srcHeight, srcOff, srcScan, srcTotalWidth, srcTotalHeight;
  LONG dstTotalWidth, dstTotalHeight;
  DitherError *dither = nullptr;
  LONG *alphaErr = nullptr;
  ULONG *recode = nullptr;
  BYTE *recoded = nullptr;
  ULONG blackValue = 0;
  ULONG maskRowBytes = 0;

  LONG sourceX(LONG dx) const {
    LONG sx = sp.scaledX ? static_cast<LONG>((2 * static_cast<int64_t>(dx) * srcTotalWidth + srcTotalWidth) /
                                             (2 * static_cast<int64_t>(dstTotalWidth)))
                         : srcX + (dx - sp.dx1);
    return std::clamp(sx, srcX, srcX + srcWidth - 1);
  }
  LONG sourceY(LONG dy) const {
    LONG sy = sp.scaledY
                  ? static_cast<LONG>((2 * static_cast<int64_t>(dy) * srcTotalHeight + srcTotalHeight) /
                                      (2 * static_cast<int64_t>(dstTotalHeight)))
                  : srcY + (dy - sp.dy1);
    return std::clamp(sy, srcY, srcY + srcHeight - 1);
  }

  BYTE *maskRow(LONG dy) const {
    return image->maskBuf + static_cast<size_t>(image->dstH - 1 - dy) * maskRowBytes;
  }

  // Makes the mask for the first transparent pixel at (dx, dy); the pixels
  // this call stored before it were all opaque.
  void makeMask(LONG dx, LONG dy) {
    const bool had = image->maskBuf != nullptr;
    GetMaskBuf(image, 1);
    if (had || image->maskBuf == nullptr) return;
    maskRowBytes = ((static_cast<ULONG>(image->dstW) + 31u) & ~31u) / 8u;
    if (image->hints & HINTS_COMPLETESCANLINES) return;  // starts all opaque
    for (LONG y = sp.dy1; y <= dy; ++y) {
      BYTE *row = maskRow(y);
      const LONG end = y < dy ? sp.dx2 : dx;
      for (LONG x = sp.dx1; x < end; ++x) row[x >> 3] |= static_cast<BYTE>(0x80u >> (x & 7));
    }
  }

  enum class Coverage { Transparent, Opaque };

  inline void setMask(LONG dx, LONG dy, Coverage coverage) {
    const bool opaque = coverage == Coverage::Opaque;
    if (!opaque && image->maskBuf == nullptr) makeMask(dx, dy);
    if (image->maskBuf == nullptr) return;
    BYTE &byte = maskRow(dy)[dx >> 3];
    const auto bit = static_cast<BYTE>(0x80u >> (dx & 7));
    byte = opaque ? static_cast<BYTE>(byte | bit) : static_cast<BYTE>(byte & ~bit);
  }

  // Colours matched to the table in this call (8-bit images): a
  // direct-mapped cache, keyed by the colour plus one (0: empty).
  static constexpr size_t kMatchCache = 4096;
  std::unique_ptr<uint32_t[]> matchKey;
  std::unique_ptr<uint8_t[]> matchValue;

  ULONG matched(LONG r, LONG g, LONG b) {
    if (image->depth == 8) {
      const uint32_t rgb =
          static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
      if (!matchKey) {
        matchKey.reset(new (std::nothrow) uint32_t[kMatchCache]());
        matchValue.reset(new (std::nothrow) uint8_t[kMatchCache]);
        if (!matchKey || !matchValue) {
          matchKey.reset();
          return static_cast<ULONG>(ColorMatch(image, r, g, b));
        }
      }
      const size_t slot = (rgb * 2654435761u) >> 20 & (kMatchCache - 1);
      if (matchKey[slot] != rgb + 1) {
        matchKey[slot] = rgb + 1;
        matchValue[slot] = static_cast<uint8_t>(ColorMatch(image, r, g, b));
      }
      return matchValue[slot];
    }
    // Above 16 bits DitherMap is the colour itself.
    if (screenDepth > 16)
      return static_cast<ULONG>(r) << 16 | static_cast<ULONG>(g) << 8 | static_cast<ULONG>(b);
    return DitherMap(image, r, g, b);
  }

  // Whether fastRows gives the same result as rows: unscaled columns, no
  // error diffusion (so no alpha dithering either: both exist only for
  // top-down images), a true-colour image on a display of 16 bits or more
  // and an index or direct model.
  bool fastPathApplies() const {
    return !sp.scaledX && dither == nullptr && alphaErr == nullptr && image->depth == 24 &&
           screenDepth >= 16 && rd.model != Model::General;
  }

  // The same as rows for those cases, with each index value's stored form
  // looked up once per call.
  template <class Src>
  bool fastRows(const Src *src) {
    return rd.model == Model::Index ? fastRowsOf<Src, Model::Index>(src)
                                    : fastRowsOf<Src, Model::Direct>(src);
  }

  // Opaque 0x00RRGGBB ints: every pixel stored as it is (in its 16-bit
  // form on such a display).
  bool plainRgbRows(const int32_t *src) {
    const Depth16Form *form = depth16Form(image);
    for (LONG dy = sp.dy1; dy < sp.dy2; ++dy) {
      const int32_t *row = src + srcOff + static_cast<int64_t>(sourceY(dy) - srcY) * srcScan;
      BYTE *out = image->dataBuf + static_cast<size_t>(image->dstH - 1 - dy) * image->scanBytes +
                  static_cast<size_t>(sp.dx1) * 3;
      const LONG n = sp.dx2 - sp.dx1;
      for (LONG i = 0; i < n; ++i, out += 3) {
        const uint32_t u =
            form != nullptr ? (*form)(static_cast<uint32_t>(row[i])) : static_cast<uint32_t>(row[i]);
        out[0] = static_cast<BYTE>(u);
        out[1] = static_cast<BYTE>(u >> 8);
        out[2] = static_cast<BYTE>(u >> 16);
      }
      if (image->maskBuf != nullptr)
        for (LONG x = sp.dx1; x < sp.dx2; ++x) setMask(x, dy, Coverage::Opaque);
    }
    return true;
  }

  template <class Src, Model M>
  bool fastRowsOf(const Src *src) {
    if constexpr (M == Model::Direct && sizeof(Src) == 4)
      if (!rd.hasAlpha && rd.rs == 16 && rd.gs == 8 && rd.bs == 0) return plainRgbRows(src);
    const Depth16Form *form = depth16Form(image);
    auto stored = [form](uint32_t rgb) { return form != nullptr ? (*form)(rgb) : rgb; };
    uint32_t lut[256];  // bit 24: opaque
    if (M == Model::Index)
      for (LONG v = 0; v < rd.limit; ++v) {
        Pixel px{};
        (void)rd.read(v, px);
        lut[v] = px.a >= 128
                     ? 1u << 24 | stored(static_cast<uint32_t>(px.r) << 16 |
                                         static_cast<uint32_t>(px.g) << 8 | static_cast<uint32_t>(px.b))
                     : blackValue;
      }
    for (LONG dy = sp.dy1; dy < sp.dy2; ++dy) {
      const Src *row = src + srcOff + static_cast<int64_t>(sourceY(dy) - srcY) * srcScan;
      BYTE *out = image->dataBuf + static_cast<size_t>(image->dstH - 1 - dy) * image->scanBytes +
                  static_cast<size_t>(sp.dx1) * 3;
      for (LONG i = 0, n = sp.dx2 - sp.dx1; i < n; ++i, out += 3) {
        uint32_t e;
        if constexpr (M == Model::Index) {
          const LONG v = sizeof(Src) == 1 ? static_cast<uint8_t>(row[i]) : static_cast<int32_t>(row[i]);
          if (v < 0 || v >= rd.limit) {
            convertFailure = CONVERT_BAD_INDEX;
            return false;
          }
          e = lut[v];
        } else {
          const auto u = static_cast<uint32_t>(sizeof(Src) == 1 ? static_cast<uint8_t>(row[i]) : row[i]);
          const uint32_t a = rd.hasAlpha ? (u >> rd.as) & 0xFFu : 255u;
          e = a >= 128 ? 1u << 24 | stored(((u >> rd.rs) & 0xFFu) << 16 | ((u >> rd.gs) & 0xFFu) << 8 |
                                           ((u >> rd.bs) & 0xFFu))
                       : blackValue;
        }
        if (!(e >> 24)) {
          setMask(sp.dx1 + i, dy, Coverage::Transparent);
        } else if (image->maskBuf != nullptr) {
          setMask(sp.dx1 + i, dy, Coverage::Opaque);
        }
        out[0] = static_cast<BYTE>(e);
        out[1] = static_cast<BYTE>(e >> 8);
        out[2] = static_cast<BYTE>(e >> 16);
      }
    }
    return true;
  }

  template <class Src>
  bool rows(const Src *src) {
    if (fastPathApplies()) return fastRows(src);
    const CubeIndex &ci = cubeIndex();
    const bool cube8 = image->depth == 8 && screenDepth <= 8;
    DitherError carry0{};
    LONG acarry0 = 0;
    if (sp.dx1 != 0) {
      if (dither != nullptr) carry0 = dither[0];
      if (alphaErr != nullptr) acarry0 = alphaErr[0];
    }
    DitherError carry = carry0;
    LONG acarry = acarry0;
    for (LONG dy = sp.dy1; dy < sp.dy2; ++dy) {
      const LONG sy = sourceY(dy);
      const Src *row = src + srcOff + static_cast<int64_t>(sy - srcY) * srcScan;
      BYTE *out = image->dataBuf + static_cast<size_t>(image->dstH - 1 - dy) * image->scanBytes +
                  static_cast<size_t>(sp.dx1) * (image->depth / 8);
      carry = carry0;
      acarry = acarry0;
      for (LONG dx = sp.dx1; dx < sp.dx2; ++dx) {
        LONG v;
        if constexpr (sizeof(Src) == 1)
          v = static_cast<uint8_t>(row[sourceX(dx) - srcX]);
        else
          v = static_cast<int32_t>(row[sourceX(dx) - srcX]);
        Pixel px;
        if (!rd.read(v, px)) return false;

        // Transparency.
        LONG a = px.a;
        if (alphaErr == nullptr && a > 0 && a < 255 && AlphaSetup(image, 1) != nullptr) {
          alphaErr = image->alphaBuf;
          acarry = 0;
          alphaErr[dx + 1] = 0;
        } else if (alphaErr != nullptr) {
          a += alphaErr[dx + 1];
          alphaErr[dx + 1] = acarry;
        }
        if (alphaErr != nullptr) {
          LONG e;
          if (a >= 128) {
            e = a - 255;
            setMask(dx, dy, Coverage::Opaque);
          } else {
            e = a;
            a = 0;
            setMask(dx, dy, Coverage::Transparent);
          }
          distribute(&alphaErr[dx], &alphaErr[dx + 1], &alphaErr[dx + 2], e, acarry);
        } else if (a >= 128) {
          setMask(dx, dy, Coverage::Opaque);
        } else {
          a = 0;
          setMask(dx, dy, Coverage::Transparent);
        }

        // Colour.
        ULONG p;
        bool have = false;
        if (dither != nullptr) {
          DitherError &here = dither[dx + 1];
          const LONG r = clampByte(px.r + here.r), g = clampByte(px.g + here.g), b = clampByte(px.b + here.b);
          here = carry;
          p = cube8 ? colourCube[ci.r[r] + ci.g[g] + ci.b[b]] : DitherMap(image, r, g, b);
          const RGB2 *shown = PixelColor(image, p);
          DitherError &left = dither[dx], &right = dither[dx + 2];
          distribute(&left.r, &here.r, &right.r, r - shown->bRed, carry.r);
          distribute(&left.g, &here.g, &right.g, g - shown->bGreen, carry.g);
          distribute(&left.b, &here.b, &right.b, b - shown->bBlue, carry.b);
          have = true;
        }
        if (a == 0) {
          p = blackValue;
        } else if (!have) {
          if (recode != nullptr) {
            const auto k = static_cast<uint8_t>(v);
            if (recoded[k]) {
              p = recode[k];
            } else {
              recoded[k] = 1;
              p = recode[k] = matched(px.r, px.g, px.b);
            }
          } else {
            p = matched(px.r, px.g, px.b);
          }
        }
        if (image->depth == 24) {
          out[0] = static_cast<BYTE>(p);
          out[1] = static_cast<BYTE>(p >> 8);
          out[2] = static_cast<BYTE>(p >> 16);
          out += 3;
        } else {
          *out++ = static_cast<BYTE>(p);
        }
      }
    }
    if (sp.dx1 != 0) {
      if (dither != nullptr) dither[0] = carry;
      if (alphaErr != nullptr) alphaErr[0] = acarry;
    }
    return true;
  }
};

}  // namespace

extern "C" {

LONG GenericImageConvert(HObject *colormodel, LONG srcX, LONG srcY, LONG srcWidth, LONG srcHeight,
                         const void *srcBuf, LONG srcOff, LONG srcBPP, LONG srcScan, LONG srcTotalWidth,
                         LONG srcTotalHeight, LONG dstTotalWidth, LONG dstTotalHeight, AwtImage *image) {
  AWT_ENTRY(AWT_MASK_IMAGE,
            "cm=%p,srcX=%li,srcY=%li,srcWidth=%li,srcHeight=%li,srcBuf=%p,srcOff=%li,srcBPP=%li,srcScan=%li,"
            "srcTotalWidth=%li,srcTotalHeight=%li,dstTotalWidth=%li,dstTotalHeight=%li,image=%p",
            some(colormodel), (long)srcX, (long)srcY, (long)srcWidth, (long)srcHeight, some(srcBuf),
            (long)srcOff, (long)srcBPP, (long)srcScan, (long)srcTotalWidth, (long)srcTotalHeight,
            (long)dstTotalWidth, (long)dstTotalHeight, some(image));
  convertFailure = CONVERT_OK;
  GetMaskBuf(image, 0);
  if (srcX < 0 || srcY < 0 || srcWidth < 0 || srcHeight < 0 ||
      static_cast<int64_t>(srcX) + srcWidth > srcTotalWidth ||
      static_cast<int64_t>(srcY) + srcHeight > srcTotalHeight) {
    AWT_EXIT_VOID(2);
    return -1;
  }
  if (srcWidth == 0 || srcHeight == 0) {
    AWT_EXIT(3, "src noop");
    return 0;
  }
  if (srcBPP != 8 && srcBPP != 32) {
    AWT_EXIT(4, "Scale failure");
    return -1;
  }
  if (dstTotalWidth <= 0 || dstTotalHeight <= 0) {
    AWT_EXIT(5, "Dest noop");
    return 0;
  }
  Converter cv{};
  cv.image = image;
  scaleSpan(srcX, srcWidth, srcTotalWidth, dstTotalWidth, cv.sp.dx1, cv.sp.dx2, cv.sp.scaledX);
  if (cv.sp.dx1 >= cv.sp.dx2) {
    AWT_EXIT(5, "Dest noop");
    return 0;
  }
  scaleSpan(srcY, srcHeight, srcTotalHeight, dstTotalHeight, cv.sp.dy1, cv.sp.dy2, cv.sp.scaledY);
  if (cv.sp.dy1 >= cv.sp.dy2) {
    AWT_EXIT(1, "dest noop");
    return 0;
  }
  if (BufInit(image) == nullptr ||
      static_cast<uint64_t>(cv.sp.dx2 - cv.sp.dx1) * (image->depth / 8) > image->scanBytes ||
      cv.sp.dx2 > image->dstW || cv.sp.dy2 > image->dstH) {
    AWT_EXIT(6, "No memory");
    return -1;
  }
  methodblock *getRGB = findGetRGB(colormodel);
  if (getRGB == nullptr) {
    AWT_TRACE("no getRGB(I)I\n");
    AWT_EXIT_VOID(7);
    return -1;
  }
  Reader &rd = cv.rd;
  if (isExactly(colormodel, "java/awt/image/IndexColorModel")) {
    setupIndex(rd, colormodel);
  } else if (!isExactly(colormodel, "java/awt/image/DirectColorModel") || !setupDirect(rd, colormodel)) {
    rd.model = Model::General;
    rd.ee = EE();
    rd.cm = colormodel;
    rd.getRGB = getRGB;
  }
  cv.dither = GetDitherBuf(image);
  cv.alphaErr = AlphaSetup(image, 0);
  if (srcBPP == 8 && cv.dither == nullptr && GetRecodeBuf(image, 1) != nullptr) {
    cv.recode = image->recodeBuf;
    cv.recoded = GetIsRecodedBuf(image);
  }
  cv.blackValue = DitherMap(image, 0, 0, 0);
  cv.maskRowBytes = ((static_cast<ULONG>(image->dstW) + 31u) & ~31u) / 8u;
  cv.srcX = srcX;
  cv.srcY = srcY;
  cv.srcWidth = srcWidth;
  cv.srcHeight = srcHeight;
  cv.srcOff = srcOff;
  cv.srcScan = srcScan;
  cv.srcTotalWidth = srcTotalWidth;
  cv.srcTotalHeight = srcTotalHeight;
  cv.dstTotalWidth = dstTotalWidth;
  cv.dstTotalHeight = dstTotalHeight;
  const bool ok = srcBPP == 8 ? cv.rows(static_cast<const int8_t *>(srcBuf))
                              : cv.rows(static_cast<const int32_t *>(srcBuf));
  if (!ok) {
    AWT_EXIT_VOID(8);
    return -1;
  }
  BufDone(image, cv.sp.dx1, cv.sp.dy1, cv.sp.dx2, cv.sp.dy2);
  AWT_EXIT_VOID(1);
  return 1;
}

}  // extern "C"
