// Native font descriptions: what the window system needs to draw and
// measure with one Java font (face name, presentation-parameter text, font
// attributes, character box, character widths), kept in a process-wide
// cache that every Java Font with the same description shares.
//
// All callers hold the server lock or run on the server thread.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/java_records.h"

// Java style bits of java.awt.Font.
#define JAVA_FONT_BOLD 1u
#define JAVA_FONT_ITALIC 2u

// One distinct font. Entries of the cache are never changed or freed once
// added; a Java Font keeps the address of its entry in its pData.
typedef struct FontData {
  const char *name;       // QN face name chosen by MapJava2QN (a constant text)
  ULONG style;            // Java style bits
  ULONG size;             // Java size
  char *fontNameSize;     // "10.Helv Bold": the form of the font presentation parameter
  FATTRS imageFattrs;     // all zero: not used for fonts of graphics
  FATTRS graphicsFattrs;  // attributes for GpiCreateLogFont
  SIZEF sizef;            // character box for GpiSetCharBox; cx = cy
  LONG widths[256];       // advance in pels of each code 0..255, 0 where not measured
  struct FontData *next;  // next entry of the cache
} FontData;

// velk.awt.oryn.OrynFontMetrics (java.awt.FontMetrics declares `font`).
typedef struct Classvelk_awt_oryn_OrynFontMetrics {
  JavaField<HObject *> font;    // java.awt.Font
  JavaField<HObject *> widths;  // int[256]
  JavaField<intptr_t> ascent;
  JavaField<intptr_t> descent;
  JavaField<intptr_t> leading;
  JavaField<intptr_t> height;
  JavaField<intptr_t> maxAscent;
  JavaField<intptr_t> maxDescent;
  JavaField<intptr_t> maxHeight;
  JavaField<intptr_t> maxAdvance;
} Classvelk_awt_oryn_OrynFontMetrics;

extern "C" {

// ---- awt_font ----------------------------------------------------------------

// The server lock for the natives that run on the calling Java thread (the
// monitor of WServer->hjava). AwtLockServer gives false, with
// "java/lang/InternalError" pending, when there is no toolkit yet; only a
// successful AwtLockServer is followed by AwtUnlockServer.
bool AwtLockServer(void);
void AwtUnlockServer(void);

// Gives font a cached description in its pData. Null on success, else the
// class name of the Java exception the caller must raise
// ("java/lang/OutOfMemoryError"); font.pData is then 0 again, so that a
// later use tries once more.
const char *InternalCreateFont(HObject *font);
// The QN face name for the Java font's name.
const char *MapJava2QN(HObject *font);
// The point size the window system gets for a Java font size, at the
// desktop's vertical font resolution.
LONG GetPointSize(LONG size);
// The same rule at a given resolution (dots per inch).
LONG PointSizeAtResolution(LONG resolution, LONG size);
// Fills fontNameSize; FALSE when the text cannot be allocated.
BOOL Map2FontNameSize(FontData *fontData);
// Fills graphicsFattrs, sizef and widths through queries on hps; FALSE when
// the list of candidate fonts cannot be allocated.
BOOL Map2GraphicsFont(HPS hps, FontData *fontData);
// Makes fontData's font the current one of hps: logical font 1 from
// graphicsFattrs, character set 1, character box sizef. Failures are
// reported under the caller's source file.
void SelectGraphicsFont(HPS hps, const FontData *fontData, const char *file, int line);

// The head of the font cache (newest first), for inspection.
FontData *FontCacheHead(void);

// ---- awt_fontmetrics (natives of velk.awt.oryn.OrynFontMetrics) ---------------

void velk_awt_oryn_OrynFontMetrics_init(HObject *self);
long velk_awt_oryn_OrynFontMetrics_stringWidth(HObject *self, HObject *str);
long velk_awt_oryn_OrynFontMetrics_charsWidth(HObject *self, HObject *str, long off, long len);
long velk_awt_oryn_OrynFontMetrics_bytesWidth(HObject *self, HObject *str, long off, long len);

}  // extern "C"

// Holds the server lock for its scope, when it could be had.
class AwtServerLock {
 public:
  AwtServerLock() : held_(AwtLockServer()) {}
  ~AwtServerLock() {
    if (held_) AwtUnlockServer();
  }
  AwtServerLock(const AwtServerLock &) = delete;
  AwtServerLock &operator=(const AwtServerLock &) = delete;
  [[nodiscard]] bool held() const { return held_; }

 private:
  bool held_;
};

#define SELECT_GRAPHICS_FONT(hps, fontData) SelectGraphicsFont((hps), (fontData), AWT_FILE, __LINE__)
