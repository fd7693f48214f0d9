// The native side of velk.awt.oryn.OrynGraphics: the graphics record (a
// presentation space and the state Java graphics keep on top of it) and the
// transform from Java coordinates (origin top left, y down, relative to the
// component including a frame's insets) to presentation-space coordinates
// (origin bottom left, y up).
//
// A Java point (x, y) is drawn at (TX(self, x), grpY2(gd, TY(self, y))).
// Java rows y .. y+h-1 are the PS rectangle with yTop = grpY2(TY(y - 1))
// (exclusive) and yBottom = grpY2(TY(y + h - 1)); columns x .. x+w-1 are
// xLeft = TX(x), xRight = TX(x + w).
#pragma once

#include <cstdint>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_font.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

// The state of one graphics. hwndParent decides window versus image
// behaviour everywhere: window graphics draw into a cached PS of a client
// window; image graphics (hwndParent 0) into the image's memory PS, which
// all graphics of one image share.
typedef struct GraphicData {
  HPS hps;          // window PS (window graphics) or the image's memory PS
  HWND hwndParent;  // the client window of the PS; 0 for image graphics
  HRGN hrgn;        // clip region selected into the PS; 0 while no clip was set
  BOOL clipping;    // 1 once a clip rectangle was set (never back to 0)
  RECTL rectl;      // current clip rectangle in PS coordinates
  HObject *canvas;  // the MComponentPeer the graphics was made for; null for images
  ULONG xorColor;   // XOR alternation colour 0x00RRGGBB
  BOOL xorMode;     // 1 while in XOR mode
  FontData *font;   // the font last selected into the PS; null until one is set
} GraphicData;

// A graphics record: one zero-filled allocation, its address in the
// OrynGraphics' pData. The header has objectType OBJTYPE_GRAPHICS and, for
// window graphics, hjava = the OrynGraphics itself.
typedef struct GraphicRecord {
  ComponentData cd;
  GraphicData gd;
} GraphicRecord;

// velk.awt.oryn.OrynGraphics (java.awt.Graphics declares no fields).
typedef struct Classvelk_awt_oryn_OrynGraphics {
  JavaField<intptr_t> pData;        // address of the GraphicRecord, 0 when none
  JavaField<HObject *> foreground;  // java.awt.Color
  JavaField<HObject *> font;        // java.awt.Font
  JavaField<intptr_t> originX;      // translation, kept by the Java side
  JavaField<intptr_t> originY;
  JavaField<HObject *> imagerep;  // velk.awt.image.ImageRepresentation, not read here
} Classvelk_awt_oryn_OrynGraphics;

extern "C" {

// The graphics record of an OrynGraphics, null when it has none.
GraphicRecord *graphicRecordOf(HObject *self);

// Java x to client-window x (still relative to the top left): minus a
// frame's left inset, plus originX.
LONG TX(HObject *self, LONG x);
// Java y to client-window y, y downwards: minus a frame's top inset, plus
// originY.
LONG TY(HObject *self, LONG y);
// y downwards to PS y upwards; 0 without a PS.
LONG grpY2(GraphicData *gd, LONG y);
// The RGB colour that XOR mode draws with so that colour1 and colour2 swap,
// computed by the device in its own pixel format.
LONG XORcolor(GraphicData *gd, LONG colour1, LONG colour2);

// ---- natives of velk.awt.oryn.OrynGraphics (direct, on the calling thread) ----

void velk_awt_oryn_OrynGraphics_pSetFont(HObject *self, HObject *font);
void velk_awt_oryn_OrynGraphics_pSetForeground(HObject *self, HObject *c);
void velk_awt_oryn_OrynGraphics_setPaintMode(HObject *self);
void velk_awt_oryn_OrynGraphics_setXORMode(HObject *self, HObject *c);
void velk_awt_oryn_OrynGraphics_clipRect(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_getClipRect(HObject *self, HObject *clip);
void velk_awt_oryn_OrynGraphics_dispose(HObject *self);

void velk_awt_oryn_OrynGraphics_drawLine(HObject *self, long x1, long y1, long x2, long y2);
void velk_awt_oryn_OrynGraphics_drawRect(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_fillRect(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_clearRect(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_drawRoundRect(HObject *self, long x, long y, long w, long h, long arcWidth,
                                              long arcHeight);
void velk_awt_oryn_OrynGraphics_fillRoundRect(HObject *self, long x, long y, long w, long h, long arcWidth,
                                              long arcHeight);
void velk_awt_oryn_OrynGraphics_drawOval(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_fillOval(HObject *self, long x, long y, long w, long h);
void velk_awt_oryn_OrynGraphics_drawArc(HObject *self, long x, long y, long w, long h, long startAngle,
                                        long endAngle);
void velk_awt_oryn_OrynGraphics_fillArc(HObject *self, long x, long y, long w, long h, long startAngle,
                                        long endAngle);
void velk_awt_oryn_OrynGraphics_drawPolygon(HObject *self, HObject *xpoints, HObject *ypoints, long npoints);
void velk_awt_oryn_OrynGraphics_fillPolygon(HObject *self, HObject *xpoints, HObject *ypoints, long npoints);
void velk_awt_oryn_OrynGraphics_drawString(HObject *self, HObject *text, long x, long y);
void velk_awt_oryn_OrynGraphics_drawChars(HObject *self, HObject *text, long offset, long length, long x,
                                          long y);
void velk_awt_oryn_OrynGraphics_drawBytes(HObject *self, HObject *text, long offset, long length, long x,
                                          long y);
long velk_awt_oryn_OrynGraphics_drawStringWidth(HObject *self, HObject *text, long x, long y);
long velk_awt_oryn_OrynGraphics_drawCharsWidth(HObject *self, HObject *text, long offset, long length, long x,
                                               long y);
long velk_awt_oryn_OrynGraphics_drawBytesWidth(HObject *self, HObject *text, long offset, long length, long x,
                                               long y);

}  // extern "C"
