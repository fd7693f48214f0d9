// Java fonts turned into native font descriptions, once per distinct font:
// the QN face name, the presentation-parameter text for controls, the font
// attributes and character box for presentation spaces and a table of
// character widths. Descriptions live in a cache for the life of the process
// and are shared by every Java Font that comes out the same.
//
// Callers hold the server lock or run on the server thread; the cache has
// a mutex semaphore of its own besides.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/java_records.h"

namespace {

constexpr const char *kOutOfMemory = "java/lang/OutOfMemoryError";

struct FaceMapping {
  const char *java;
  const char *qn;
};

// Exact, case-sensitive names; anything else is shown in the default face.
constexpr FaceMapping kFaces[] = {
    {"Helvetica", "Helv"}, {"TimesRoman", "Tms Rmn"}, {"Courier", "Courier"},
    {"Dialog", "Helv"},    {"Symbol", "Symbol"},
};
constexpr const char *kDefaultFace = "Helv";

// The font cache: newest first, entries never removed.
FontData *fontCache = nullptr;
HMTX fontCacheLock = NULLHANDLE;
ULONG fontCacheInitialised = 0;

// The desktop's device context, opened on first use and never closed.
HDC desktopDC = NULLHANDLE;

// A face name into a FATTRS or FONTMETRICS name field: cut to fit, the rest
// zero, so that whole records compare equal byte for byte.
void setFaceName(CHAR (&field)[FACESIZE], const char *name) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, name, strnlen(name, sizeof field - 1));
}

LONG verticalFontResolution(HDC hdc) {
  LONG res = 0;
  if (!DevQueryCaps(hdc, CAPS_VERTICAL_FONT_RES, 1, &res)) QN_ERROR();
  return res;
}

bool sameDescription(const FontData *a, const FontData *b) {
  return std::strcmp(a->name, b->name) == 0 && a->style == b->style && a->size == b->size &&
         std::strcmp(a->fontNameSize, b->fontNameSize) == 0 &&
         std::memcmp(&a->imageFattrs, &b->imageFattrs, sizeof a->imageFattrs) == 0 &&
         std::memcmp(&a->graphicsFattrs, &b->graphicsFattrs, sizeof a->graphicsFattrs) == 0 &&
         std::memcmp(&a->sizef, &b->sizef, sizeof a->sizef) == 0;
}

}  // namespace

extern "C" {

bool AwtLockServer(void) {
  if (WServer == nullptr || WServer->hjava == nullptr) {
    SignalError(nullptr, "java/lang/InternalError", nullptr);
    return false;
  }
  monitorEnter(WServer->hjava);
  return true;
}

void AwtUnlockServer(void) { monitorExit(WServer->hjava); }

FontData *FontCacheHead(void) { return fontCache; }

const char *MapJava2QN(HObject *font) {
  AWT_ENTRY(AWT_MASK_NATIVE, "font=%p", P(font));
  char javaName[64] = {};
  HObject *name = unhandAs<Classjava_awt_Font>(font)->name;
  if (name != nullptr) javaString2CString(name, javaName, sizeof javaName);
  const char *face = kDefaultFace;
  for (const FaceMapping &m : kFaces)
    if (std::strcmp(javaName, m.java) == 0) face = m.qn;
  AWT_TRACE("Java font '%s' mapped to '%s'", javaName, face);
  AWT_EXIT(1, "reply=%s", face);
  return face;
}

LONG PointSizeAtResolution(LONG resolution, LONG size) {
  // In 64 bits: size * 3 does not fit in 32 for the largest sizes.
  long long points;
  if (resolution == 120) {
    points = size / 2;
    if (points < 8) points = 8;
  } else {
    points = static_cast<long long>(size) * 3 / 4;
    if (points < 8) points = 8;
    if (points < 10)
      points = 8;
    else if (points < 12)
      points = 10;
    else if (points < 14)
      points = 12;
  }
  return static_cast<LONG>(points);
}

LONG GetPointSize(LONG size) {
  AWT_ENTRY(AWT_MASK_NATIVE, "size=%li", (long)size);
  if (desktopDC == NULLHANDLE) {
    desktopDC = WinOpenWindowDC(HWND_DESKTOP);
    if (desktopDC == NULLHANDLE) QN_ERROR();
  }
  const LONG res = verticalFontResolution(desktopDC);
  const LONG points = PointSizeAtResolution(res, size);
  AWT_TRACE("(Res=%li) Java->QN height %li->%lu", (long)res, (long)size, (unsigned long)points);
  AWT_EXIT(1, "reply=%li", (long)points);
  return points;
}

BOOL Map2FontNameSize(FontData *fontData) {
  AWT_ENTRY(AWT_MASK_NATIVE, "fontData=%p", P(fontData));
  const long points = GetPointSize(static_cast<LONG>(fontData->size));
  const char *bold = (fontData->style & JAVA_FONT_BOLD) != 0 ? " Bold" : "";
  const char *italic = (fontData->style & JAVA_FONT_ITALIC) != 0 ? " Italic" : "";
  const int length = std::snprintf(nullptr, 0, "%ld.%s%s%s", points, fontData->name, bold, italic);
  char *text = static_cast<char *>(awtAlloc(static_cast<std::size_t>(length) + 1));
  if (text == nullptr) {
    AWT_EXIT(2, "rc=%lu", 0UL);
    return FALSE;
  }
  std::snprintf(text, static_cast<std::size_t>(length) + 1, "%ld.%s%s%s", points, fontData->name, bold,
                italic);
  fontData->fontNameSize = text;
  AWT_TRACE("fontNameSize=%s", text);
  AWT_EXIT(1, "rc=%lu", 1UL);
  return TRUE;
}

void SelectGraphicsFont(HPS hps, const FontData *fontData, const char *file, int line) {
  FATTRS attrs = fontData->graphicsFattrs;
  SIZEF box = fontData->sizef;
  if (GpiCreateLogFont(hps, nullptr, 1, &attrs) == GPI_ERROR) AwtQNError(file, line);
  if (!GpiSetCharSet(hps, 1)) AwtQNError(file, line);
  if (!GpiSetCharBox(hps, &box)) AwtQNError(file, line);
}

BOOL Map2GraphicsFont(HPS hps, FontData *fontData) {
  AWT_ENTRY(AWT_MASK_NATIVE, "hps=%p,fontData=%p", reinterpret_cast<void *>(static_cast<uintptr_t>(hps)),
            P(fontData));
  BOOL result = TRUE;
  FATTRS *fa = &fontData->graphicsFattrs;
  std::memset(fa, 0, sizeof *fa);
  fa->usRecordLength = sizeof(FATTRS);
  char face[FACESIZE * 2];
  std::snprintf(face, sizeof face, "%s", fontData->name);
  if ((fontData->style & JAVA_FONT_BOLD) != 0) {
    AWT_TRACE("Bold set");
    std::strncat(face, " Bold", sizeof face - std::strlen(face) - 1);
  }
  if ((fontData->style & JAVA_FONT_ITALIC) != 0) {
    AWT_TRACE("Italic set");
    std::strncat(face, " Italic", sizeof face - std::strlen(face) - 1);
  }
  setFaceName(fa->szFacename, face);
  fa->fsFontUse = FATTR_FONTUSE_OUTLINE;
  AWT_TRACE("Graphics font name=%s", fa->szFacename);

  // The public fonts of this face; the first outline font among them is
  // taken by its match number.
  LONG wanted = 0;
  LONG found = GpiQueryFonts(hps, QF_PUBLIC, fa->szFacename, &wanted, sizeof(FONTMETRICS), nullptr);
  if (found == GPI_ALTERROR) {
    QN_ERROR();
    found = 0;
  }
  AWT_TRACE("%li fonts found by GpiQueryFonts", (long)found);
  if (found > 0) {
    auto *list = static_cast<FONTMETRICS *>(awtAlloc(static_cast<std::size_t>(found) * sizeof(FONTMETRICS)));
    if (list == nullptr) {
      result = FALSE;
    } else {
      wanted = found;
      if (GpiQueryFonts(hps, QF_PUBLIC, fa->szFacename, &wanted, sizeof(FONTMETRICS), list) != 0) QN_ERROR();
      if (wanted < 0 || wanted > found) wanted = 0;
      AWT_TRACE_MASK(AWT_MASK_FONT, "Dump of all found fonts...");
      for (LONG i = 0; i < wanted; ++i) {
        AWT_TRACE_MASK(AWT_MASK_FONT, "Font [%lu]", (unsigned long)i);
        DumpFontMetrics(&list[i]);
      }
      for (LONG i = 0; i < wanted; ++i) {
        if ((list[i].fsDefn & FM_DEFN_OUTLINE) != 0) {
          AWT_TRACE("Using font [%lu]", (unsigned long)i);
          list[i].szFacename[FACESIZE - 1] = '\0';
          setFaceName(fa->szFacename, list[i].szFacename);
          fa->lMatch = list[i].lMatch;
          break;
        }
      }
      awtFree(list);
    }
  }

  // The character box: the point size at the device's resolution, in
  // world coordinates.
  const HDC hdc = GpiQueryDevice(hps);
  if (hdc == HDC_ERROR) QN_ERROR();
  const ULONG pels = static_cast<ULONG>(GetPointSize(static_cast<LONG>(fontData->size))) *
                     static_cast<ULONG>(verticalFontResolution(hdc)) / 72u;
  AWT_TRACE("Height in pels = %li", (long)pels);
  POINTL pts[2] = {{0, 0}, {0, static_cast<LONG>(pels)}};
  if (!GpiConvert(hps, CVTC_DEVICE, CVTC_WORLD, 2, pts)) QN_ERROR();
  const LONG height = pts[1].y - pts[0].y;
  AWT_TRACE("Height in world coordinates = %li", (long)height);
  fontData->sizef.cx = static_cast<FIXED>(static_cast<uint32_t>(height) << 16);
  fontData->sizef.cy = fontData->sizef.cx;

  DumpFontAttrs(fa);
  if (!GpiSetCp(hps, JAVA_CODEPAGE)) QN_ERROR();
  SELECT_GRAPHICS_FONT(hps, fontData);

  // The width of each code is the advance the window system reports, so
  // that text placed by this table is spaced as the system spaces it.
  FONTMETRICS fm{};
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) QN_ERROR();
  std::memset(fontData->widths, 0, sizeof fontData->widths);
  long n = static_cast<long>(fm.sLastChar) - fm.sFirstChar + 1;
  if (n > 256) n = 256;
  for (long c = fm.sFirstChar; c < fm.sFirstChar + n; ++c) {
    if (c < 0 || c > 255) continue;
    const char ch = static_cast<char>(c);
    POINTL pos[2] = {};
    if (!GpiQueryCharStringPos(hps, 0, 1, &ch, nullptr, pos)) QN_ERROR();
    fontData->widths[c] = pos[1].x - pos[0].x;
  }
  AWT_EXIT(1, "rc=%lu", (unsigned long)result);
  return result;
}

const char *InternalCreateFont(HObject *font) {
  AWT_ENTRY(AWT_MASK_NATIVE, "font=%p", P(font));
  auto *jf = unhandAs<Classjava_awt_Font>(font);
  auto *fd = static_cast<FontData *>(awtAlloc(sizeof(FontData)));
  jf->pData = reinterpret_cast<intptr_t>(fd);
  if (fd == nullptr) {
    AWT_EXIT(2, "reply=%s", kOutOfMemory);
    return kOutOfMemory;
  }
  const char *result = nullptr;
  fd->name = MapJava2QN(font);
  fd->style = static_cast<ULONG>(jf->style);
  fd->size = static_cast<ULONG>(jf->size);

  const HPS hps = WinGetPS(HWND_DESKTOP);
  if (hps == NULLHANDLE) QN_ERROR();
  if (!Map2FontNameSize(fd)) result = kOutOfMemory;
  if (!Map2GraphicsFont(hps, fd)) result = kOutOfMemory;
  if (!WinReleasePS(hps)) QN_ERROR();

  // The first call is serialised by the server lock.
  if (fontCacheInitialised == 0) {
    const APIRET rc = DosCreateMutexSem(nullptr, &fontCacheLock, 0, FALSE);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    fontCacheInitialised = 1;
  }
  APIRET rc = DosRequestMutexSem(fontCacheLock, SEM_INDEFINITE_WAIT);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
  if (result == nullptr) {
    FontData *match = nullptr;
    for (FontData *e = fontCache; e != nullptr && match == nullptr; e = e->next)
      if (sameDescription(e, fd)) match = e;
    if (match != nullptr) {
      AWT_TRACE("Found matching font definition in font cache=%p", P(match));
      awtFree(fd->fontNameSize);
      awtFree(fd);
      jf->pData = reinterpret_cast<intptr_t>(match);
    } else {
      AWT_TRACE("Adding new font definition to font cache");
      fd->next = fontCache;
      fontCache = fd;
    }
  }
  RELEASE_MUTEX(fontCacheLock);

  if (result != nullptr) {
    // A half-made description would stay with the font for good (no
    // presentation-parameter text, no widths): the font is left without one,
    // and its next use tries again.
    awtFree(fd->fontNameSize);
    awtFree(fd);
    jf->pData = 0;
  }
  AWT_EXIT(1, "reply=%s", result != nullptr ? result : "(null)");
  return result;
}

}  // extern "C"
