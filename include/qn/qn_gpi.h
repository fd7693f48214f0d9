// The QN graphics interface: device contexts (Dev), presentation spaces,
// colours and mixes, lines, boxes, arcs, areas, regions, bitmaps and blits,
// fonts (Gpi).
//
// Every value below is this system's own. Coordinates are pels with the
// origin at the bottom left and y upward (PU_PELS is the only page unit);
// world and device coordinates of a space are the same.
//
// Pixel coverage (which pels a primitive paints) is exact and listed at the
// top of platform/qn/gfx/rasterizer.h. In short: lines and box outlines
// include both end points / corner points; fills include their boundary;
// every figure paints each of its pels once, so FM_XOR drawn twice restores.
//
// Errors: calls that fail return the failure value given with them (FALSE,
// GPI_ERROR, 0, -1 or CLR_ERROR) and leave a QNERR_ code for WinGetLastError.
// Handles are 32-bit values; a stale or foreign handle fails cleanly.
#pragma once

#include "oryn/os_types.h"
#include "qn/qn.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- errors of the graphics calls (WinGetLastError) --------------------
#define QNERR_INVALID_HDC 0x2101u
#define QNERR_INVALID_HBITMAP 0x2102u
#define QNERR_BITMAP_IN_USE 0x2103u  // selected into another space
#define QNERR_INVALID_COLOR 0x2104u
#define QNERR_INVALID_MIX 0x2105u
#define QNERR_INVALID_ROP 0x2106u
#define QNERR_INVALID_ARC_PARAMS 0x2107u   // shear (lR, lS) is not supported
#define QNERR_INVALID_FONT 0x2108u         // no such logical font id
#define QNERR_INVALID_BITMAP_INFO 0x2109u  // bit count, size or colour table
#define QNERR_AREA_STATE 0x210Au           // GpiEndArea without GpiBeginArea, ...
#define QNERR_INVALID_COORDS 0x210Bu
#define QNERR_DEVICE_GONE 0x210Cu  // the window of the space died

// ---- general results ---------------------------------------------------
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)
#define HBM_ERROR ((HBITMAP)0xFFFFFFFFu)
#define HRGN_ERROR ((HRGN)0xFFFFFFFFu)
#define HDC_ERROR ((HDC)0xFFFFFFFFu)
#define DEV_ERROR 0L
#define DEV_OK 1L

// ---- extra records -----------------------------------------------------
typedef struct _SIZEF {  // 16.16 fixed width and height
  FIXED cx;
  FIXED cy;
} SIZEF, *PSIZEF;

// The ellipse of an arc: x' = lP * x + lR * y, y' = lS * x + lQ * y applied
// to the unit circle, then scaled by the multiplier. lR and lS must be 0.
typedef struct _ARCPARAMS {
  LONG lP;
  LONG lQ;
  LONG lR;
  LONG lS;
} ARCPARAMS, *PARCPARAMS;

typedef struct _RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;  // 0
} RGB2, *PRGB2;

// A bitmap description. cbFix is the number of header bytes the caller
// gives: 16 (up to cBitCount) or sizeof(BITMAPINFOHEADER2); fields past cbFix
// count as 0. Bits are rows bottom-up, each padded to 32 bits; 1, 8 and 24
// bits per pel (24: blue, green, red bytes). Planes must be 1.
typedef struct _BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;  // 0: none (the only kind)
  ULONG cbImage;        // bytes of bits, or 0
  ULONG cxResolution;   // pels per metre, or 0
  ULONG cyResolution;
  ULONG cclrUsed;  // colour-table entries, 0: 2^cBitCount (1 and 8 bits)
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
} BITMAPINFOHEADER2, *PBITMAPINFOHEADER2;

// The same header followed by the colour table, which starts cbFix bytes
// after the start of the record (so at argbColor only when cbFix is the full
// header size).
typedef struct _BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
  RGB2 argbColor[1];
} BITMAPINFO2, *PBITMAPINFO2;

#define CBM_INIT 0x0004u  // GpiCreateBitmap: initialise from pbInitData

// Device-open data: five items, of which memory contexts read the driver
// name only ("DISPLAY").
typedef struct _DEVOPENSTRUC {
  PSZ pszLogAddress;
  PSZ pszDriverName;
  PVOID pdriv;
  PSZ pszDataType;
  PSZ pszComment;
} DEVOPENSTRUC, *PDEVOPENSTRUC;
typedef PSZ *PDEVOPENDATA;

// ---- device contexts ----------------------------------------------------
#define OD_MEMORY 21L  // a memory context: draws into the bitmap selected into its space
#define OD_INFO 22L    // queries only

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
LONG DevCloseDC(HDC hdc);  // DEV_OK, or DEV_ERROR for a bad handle or one with a space
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);

// Capability indexes of DevQueryCaps, in this order (CAPS_COUNT items).
#define CAPS_FAMILY 0L      // 1: display-compatible
#define CAPS_IO_CAPS 1L     // 2: memory, 3: screen
#define CAPS_TECHNOLOGY 2L  // 1: raster
#define CAPS_DRIVER_VERSION 3L
#define CAPS_HEIGHT 4L  // pels
#define CAPS_WIDTH 5L   // pels
#define CAPS_HEIGHT_IN_CHARS 6L
#define CAPS_WIDTH_IN_CHARS 7L
#define CAPS_VERTICAL_RESOLUTION 8L    // pels per metre
#define CAPS_HORIZONTAL_RESOLUTION 9L  // pels per metre (3780 by default)
#define CAPS_CHAR_HEIGHT 10L
#define CAPS_CHAR_WIDTH 11L
#define CAPS_SMALL_CHAR_HEIGHT 12L
#define CAPS_SMALL_CHAR_WIDTH 13L
#define CAPS_COLORS 14L  // distinct colours: 256, 65536, 16777216
#define CAPS_COLOR_PLANES 15L
#define CAPS_COLOR_BITCOUNT 16L       // 8, 16 or 24
#define CAPS_COLOR_TABLE_SUPPORT 17L  // logical colour-table entries (256)
#define CAPS_MOUSE_BUTTONS 18L
#define CAPS_FOREGROUND_MIX_SUPPORT 19L  // bits: overpaint, xor, or, and, leave alone
#define CAPS_BACKGROUND_MIX_SUPPORT 20L
#define CAPS_VIO_LOADABLE_FONTS 21L
#define CAPS_WINDOW_BYTE_ALIGNMENT 22L
#define CAPS_BITMAP_FORMATS 23L  // 3: 1, 8 and 24 bits
#define CAPS_RASTER_CAPS 24L     // CAPS_RASTER_ bits
#define CAPS_MARKER_HEIGHT 25L
#define CAPS_MARKER_WIDTH 26L
#define CAPS_DEVICE_FONTS 27L
#define CAPS_GRAPHICS_SUBSET 28L
#define CAPS_GRAPHICS_VERSION 29L
#define CAPS_GRAPHICS_VECTOR_SUBSET 30L
#define CAPS_DEVICE_WINDOWING 31L
#define CAPS_ADDITIONAL_GRAPHICS 32L  // CAPS_GRAPHICS_ bits
#define CAPS_PHYS_COLORS 33L          // colours the device shows at once
#define CAPS_COLOR_INDEX 34L          // highest logical colour index
#define CAPS_GRAPHICS_CHAR_WIDTH 35L
#define CAPS_GRAPHICS_CHAR_HEIGHT 36L
#define CAPS_HORIZONTAL_FONT_RES 37L  // dots per inch of fonts
#define CAPS_VERTICAL_FONT_RES 38L    // dots per inch of fonts (96 by default)
#define CAPS_DEVICE_FONT_SIM 39L
#define CAPS_LINEWIDTH_THICK 40L
#define CAPS_DEVICE_POLYSET_POINTS 41L
#define CAPS_COUNT 42L

#define CAPS_RASTER_BITBLT 0x0001L
#define CAPS_RASTER_BANDING 0x0002L
#define CAPS_RASTER_SET_PEL 0x0010L
#define CAPS_GRAPHICS_PALETTE_MANAGER 0x0001L  // never set: the 8-bit palette is fixed
#define CAPS_GRAPHICS_COSMETIC_WIDELINE 0x0002L
#define CAPS_GRAPHICS_FILL_ALTERNATE 0x0004L
#define CAPS_GRAPHICS_FILL_WINDING 0x0008L
#define CAPS_GRAPHICS_RGB_MODE 0x0010L

// ---- presentation spaces ----------------------------------------------
#define PU_PELS 0x0010u
#define GPIT_NORMAL 0x0000u
#define GPIT_MICRO 0x1000u
#define GPIA_NOASSOC 0x0000u
#define GPIA_ASSOC 0x4000u

// psizl 0 by 0 (or null): the page is the size of the device (the window,
// the screen, or the bitmap selected into a memory context).
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize);  // the options, GPI_ERROR on failure
HDC GpiQueryDevice(HPS hps);                  // HDC_ERROR on failure
BOOL GpiSetCp(HPS hps, ULONG ulCodePage);     // 850, 437 or 1004
ULONG GpiQueryCp(HPS hps);                    // 0 on failure

// ---- colours -----------------------------------------------------------
// Index mode (the default): 0..15 are the default logical colour table (the
// CLR_ colours below); negative values are CLR_ specials and SYSCLR_ system
// colours. RGB mode (GpiCreateLogColorTable with LCOLF_RGB): non-negative
// values are 0x00RRGGBB; the negative specials still work.
#define CLR_ERROR (-255L)
#define CLR_TRUE (-20L)        // the device pixel with every bit set
#define CLR_FALSE (-21L)       // the device pixel 0
#define CLR_DEFAULT (-22L)     // the attribute's default
#define CLR_BACKGROUND (-23L)  // the default background colour (SYSCLR_WINDOW's)
#define CLR_NEUTRAL (-24L)     // the default foreground colour (SYSCLR_WINDOWTEXT's)
#define CLR_BLACK 0L
#define CLR_DARKBLUE 1L
#define CLR_DARKGREEN 2L
#define CLR_DARKCYAN 3L
#define CLR_DARKRED 4L
#define CLR_DARKPINK 5L
#define CLR_BROWN 6L
#define CLR_PALEGRAY 7L
#define CLR_DARKGRAY 8L
#define CLR_BLUE 9L
#define CLR_GREEN 10L
#define CLR_CYAN 11L
#define CLR_RED 12L
#define CLR_PINK 13L
#define CLR_YELLOW 14L
#define CLR_WHITE 15L

// System colours (negative, valid in both modes).
#define SYSCLR_WINDOW (-100L)             // white
#define SYSCLR_WINDOWTEXT (-101L)         // black
#define SYSCLR_WINDOWFRAME (-102L)        // dark grey
#define SYSCLR_BACKGROUND (-103L)         // desktop: dark cyan
#define SYSCLR_DIALOGBACKGROUND (-104L)   // pale grey
#define SYSCLR_BUTTONMIDDLE (-105L)       // pale grey
#define SYSCLR_BUTTONLIGHT (-106L)        // white
#define SYSCLR_BUTTONDARK (-107L)         // dark grey
#define SYSCLR_MENU (-108L)               // pale grey
#define SYSCLR_MENUTEXT (-109L)           // black
#define SYSCLR_HILITEBACKGROUND (-110L)   // dark blue
#define SYSCLR_HILITEFOREGROUND (-111L)   // white
#define SYSCLR_ACTIVETITLE (-112L)        // dark blue
#define SYSCLR_ACTIVETITLETEXT (-113L)    // white
#define SYSCLR_INACTIVETITLE (-114L)      // dark grey
#define SYSCLR_INACTIVETITLETEXT (-115L)  // pale grey
#define SYSCLR_SCROLLBAR (-116L)          // pale grey
#define SYSCLR_ENTRYFIELD (-117L)         // white
#define SYSCLR_DISABLEDTEXT (-118L)       // dark grey
#define SYSCLR_FIRST SYSCLR_DISABLEDTEXT
#define SYSCLR_LAST SYSCLR_WINDOW

#define LCOL_RESET 0x0001u     // flOptions: back to the default table first
#define LCOLF_CONSECRGB 0x11L  // lFormat: alTable holds lCount RGB values from lStart
#define LCOLF_RGB 0x13L        // lFormat: RGB mode; the other arguments are ignored

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, PLONG alTable);
BOOL GpiSetColor(HPS hps, LONG lColor);  // line, text, area and marker colour
LONG GpiQueryColor(HPS hps);             // CLR_ERROR on failure
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
// RGB mode: the colour itself; index mode: the nearest entry of the logical
// table, where the default table of an 8-bit display covers the whole
// realised palette (see GpiQueryRealColors): the entry holding the colour
// when there is one, else the nearest. GPI_ALTERROR on failure.
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);
// The 0x00RRGGBB the device shows for a colour value of the space (an RGB
// value in RGB mode is rounded to what the device stores). -1 on failure.
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
// The colours the device realises: in 8-bit mode the 256 palette entries
// (see palette.h), otherwise the 16 default colours. Answers the count.
LONG GpiQueryRealColors(HPS hps, ULONG flOptions, LONG lStart, LONG lCount, PLONG alColors);

// Mixes work on device pixel values (FM_XOR twice restores in every depth).
#define FM_ERROR (-1L)
#define FM_DEFAULT 0L  // FM_OVERPAINT
#define FM_OVERPAINT 10L
#define FM_XOR 11L
#define FM_OR 12L
#define FM_AND 13L
#define FM_LEAVEALONE 14L
#define FM_INVERT 15L  // not D
#define BM_DEFAULT 0L  // background mix: BM_LEAVEALONE
#define BM_OVERPAINT 10L
#define BM_LEAVEALONE 14L

BOOL GpiSetMix(HPS hps, LONG lMixMode);
LONG GpiQueryMix(HPS hps);  // FM_ERROR on failure
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);

// ---- patterns and attribute bundles -------------------------------------
#define PATSYM_DEFAULT 0L  // PATSYM_SOLID
#define PATSYM_SOLID 16L
#define PATSYM_BLANK 30L  // nothing: area fills and P of blits are the background colour
BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG GpiQueryPattern(HPS hps);  // GPI_ALTERROR on failure

#define PRIM_LINE 1L
#define PRIM_CHAR 2L
#define PRIM_AREA 4L
#define PRIM_IMAGE 5L

// Area bundle: what area fills and the pattern P of blits use.
typedef struct _AREABUNDLE {
  LONG lColor;      // pattern foreground
  LONG lBackColor;  // pattern background
  USHORT usMixMode;
  USHORT usBackMixMode;
  USHORT usSymbol;  // PATSYM_
  USHORT usReserved;
} AREABUNDLE, *PAREABUNDLE;
#define ABB_COLOR 0x0001u
#define ABB_BACK_COLOR 0x0002u
#define ABB_MIX_MODE 0x0004u
#define ABB_BACK_MIX_MODE 0x0008u
#define ABB_SYMBOL 0x0010u

// Image bundle: the colours 1-bit sources take in blits (see GpiBitBlt).
typedef struct _IMAGEBUNDLE {
  LONG lColor;      // replaces the white colour-table entry
  LONG lBackColor;  // replaces the black colour-table entry
  USHORT usMixMode;
  USHORT usBackMixMode;
} IMAGEBUNDLE, *PIMAGEBUNDLE;
#define IBB_COLOR 0x0001u
#define IBB_BACK_COLOR 0x0002u
#define IBB_MIX_MODE 0x0004u
#define IBB_BACK_MIX_MODE 0x0008u

// flAttrMask: the fields to set from ppbunAttrs; flDefMask: fields reset to
// their defaults. Only PRIM_AREA and PRIM_IMAGE bundles exist.
BOOL GpiSetAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, ULONG flDefMask, PVOID ppbunAttrs);
LONG GpiQueryAttrs(HPS hps, LONG lPrimType, ULONG flAttrMask, PVOID ppbunAttrs);  // GPI_ALTERROR

// ---- lines, boxes, arcs, areas, pels ----------------------------------
#define LINETYPE_DEFAULT 0L  // LINETYPE_SOLID
#define LINETYPE_SOLID 1L
#define LINETYPE_INVISIBLE 2L  // lines move the position and draw nothing (also in areas)
BOOL GpiSetLineType(HPS hps, LONG lLineType);
LONG GpiQueryLineType(HPS hps);  // GPI_ALTERROR on failure

BOOL GpiMove(HPS hps, PPOINTL pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, PPOINTL pptlEndPoint);                 // GPI_OK / GPI_ERROR
LONG GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints);  // from the current position

#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L
// From the current position to pptlPoint (both corners inclusive);
// lHRound, lVRound: full diameters of the corner ellipses, 0 for square.
LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound);

BOOL GpiSetArcParams(HPS hps, PARCPARAMS parcpArcParams);
BOOL GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams);
// Angles in 16.16 fixed degrees counter-clockwise from the x axis; sweep
// >= 360 is the full ellipse. Draws the line from the current position to
// the arc's start, then the arc; leaves the current position at its end.
LONG GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle, FIXED fxSweepAngle);
// The whole ellipse around the current position (DRO_ control).
LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier);

// Areas fill by the alternate (even-odd) rule and cover their boundary pels
// (rasterizer.h); BA_BOUNDARY is accepted and changes nothing, the boundary
// being part of the fill either way.
#define BA_NOBOUNDARY 0x0000u
#define BA_ALTERNATE 0x0000u
#define BA_BOUNDARY 0x0001u
BOOL GpiBeginArea(HPS hps, ULONG flOptions);
LONG GpiEndArea(HPS hps);  // closes every figure and fills; GPI_OK / GPI_ERROR

LONG GpiSetPel(HPS hps, PPOINTL pptlPoint);  // GPI_OK / GPI_ERROR
// The pel's colour value of the space (RGB in RGB mode, else the nearest
// index); -1 outside the bitmap, or for a window space outside its clip.
LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint);

// ---- regions -------------------------------------------------------------
// Rectangles of regions are right- and top-exclusive.
#define RGN_ERROR 0L
#define RGN_NULL 1L
#define RGN_RECT 2L
#define RGN_COMPLEX 3L
#define CRGN_COPY 10L  // dest = src1
#define CRGN_OR 11L
#define CRGN_AND 12L
#define CRGN_XOR 13L
#define CRGN_DIFF 14L           // src1 minus src2
#define RECTDIR_LFRT_TOPBOT 5L  // rows from the top, each left to right
#define RECTDIR_LFRT_BOTTOP 6L

typedef struct _RGNRECT {
  ULONG ircStart;     // first rectangle wanted, 1-based
  ULONG crc;          // how many
  ULONG crcReturned;  // filled in
  ULONG ulDirection;  // RECTDIR_
} RGNRECT, *PRGNRECT;

// hps may be 0 for every region call (regions belong to the process).
HRGN GpiCreateRegion(HPS hps, LONG lCount, PRECTL arclRectangles);
BOOL GpiDestroyRegion(HPS hps, HRGN hrgn);  // fails for the region selected as a clip
BOOL GpiSetRegion(HPS hps, HRGN hrgn, LONG lCount, PRECTL arclRectangles);
LONG GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);  // RGN_ kind
BOOL GpiOffsetRegion(HPS hps, HRGN hrgn, PPOINTL pptlOffset);
LONG GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound);  // RGN_ kind
// prclBound: only rectangles meeting it (null: all), clipped to it.
BOOL GpiQueryRegionRects(HPS hps, HRGN hrgn, PRECTL prclBound, PRGNRECT prgnrcControl, PRECTL arclRect);
LONG GpiPtInRegion(HPS hps, HRGN hrgn, PPOINTL pptlPoint);  // PRGN_INSIDE / PRGN_OUTSIDE / PRGN_ERROR
#define PRGN_ERROR 0L
#define PRGN_OUTSIDE 1L
#define PRGN_INSIDE 2L
// Selects hrgn (0: none) as the clip region, in world coordinates; the
// space owns it until it is deselected. *phrgnOld receives the previous
// one (0 when none), which belongs to the caller again. RGN_ kind of the
// new clip, RGN_ERROR on failure (a region selected elsewhere fails).
LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN *phrgnOld);
HRGN GpiQueryClipRegion(HPS hps);  // 0 when none, HRGN_ERROR on failure

// ---- bitmaps and blits ---------------------------------------------------
// A bitmap of 1 bit per pel stays 1-bit; any other count is stored in the
// display's format (8, 16 or 24 bits), which GpiQueryBitmapInfoHeader tells.
HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable);
// Selects into a memory space (0: deselects); answers the previous bitmap
// (0 when none), HBM_ERROR on failure.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
BOOL GpiDeleteBitmap(HBITMAP hbm);  // fails while selected
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData);
// Scan lines lScanStart.. of the space's bitmap in the format of pbmi
// (1, 8 or 24 bits; the colour table is filled: for 8 bits the device
// palette on an 8-bit display, else a 6x6x6 cube and greys). Answers the
// lines done, GPI_ALTERROR on failure.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable);

// Raster operations: bit i of the code is the result for
// P = bit 2 of i, S = bit 1, D = bit 0, evaluated on every bit of the device
// pixel values. P is the area bundle's pattern colour (PATSYM_SOLID) or
// background colour (PATSYM_BLANK).
#define ROP_SRCCOPY 0xCCL
#define ROP_SRCPAINT 0xEEL
#define ROP_SRCAND 0x88L
#define ROP_SRCINVERT 0x66L
#define ROP_SRCERASE 0x44L
#define ROP_NOTSRCCOPY 0x33L
#define ROP_NOTSRCERASE 0x11L
#define ROP_MERGECOPY 0xC0L
#define ROP_MERGEPAINT 0xBBL
#define ROP_PATCOPY 0xF0L
#define ROP_PATPAINT 0xFBL
#define ROP_PATINVERT 0x5AL
#define ROP_DSTINVERT 0x55L
#define ROP_ZERO 0x00L
#define ROP_ONE 0xFFL

// How pels merge when a blit shrinks: accepted, and a shrinking blit picks
// the source pel under each target pel's centre whichever is given.
#define BBO_OR 0L
#define BBO_AND 6L
#define BBO_IGNORE 7L

// GpiBitBlt: device coordinates. aptl[0], aptl[1]: target lower left
// (inclusive) and upper right (exclusive); aptl[2]: source lower left;
// with lCount 4, aptl[3] the source upper right (exclusive) and the source
// is stretched (nearest pel) to the target. hpsSource 0 for ROPs without S.
// A 1-bit source converts through the target's image bundle (see IMAGEBUNDLE).
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions);
// GpiWCBitBlt and GpiDrawBits: aptl[0], aptl[1] the target, both corners
// inclusive; aptl[2], aptl[3] the source lower left (inclusive) and upper
// right (exclusive). hbmSource 0 for ROPs without S.
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop,
                 ULONG flOptions);
LONG GpiDrawBits(HPS hps, PVOID pBits, PBITMAPINFO2 pbmiInfoTable, LONG lCount, PPOINTL aptlPoints, LONG lRop,
                 ULONG flOptions);

// ---- fonts and text --------------------------------------------------------
#define FACESIZE 32

// Panose classification of a face, from its font file: ten digits in this
// order.
typedef struct _PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE, *PPANOSE;

#define FM_DEFN_OUTLINE 0x0001u  // an outline (scalable) font
#define FM_DEFN_FIXED 0x0002u    // every character has the same advance
#define FM_SEL_ITALIC 0x0001u
#define FM_SEL_BOLD 0x0002u

// One public font. Metrics are in pels for the device resolution at the
// nominal size (outline fonts scale with the character box). 228 bytes, so
// a caller passing that length and one passing sizeof agree. Fields, in
// declared order (trace dumps print them so):
typedef struct _FONTMETRICS {
  CHAR szFacename[FACESIZE];    // "Helv Bold Italic": family plus style words
  CHAR szFamilyname[FACESIZE];  // "Helv"
  CHAR szFontFile[64];          // file name of the outline font backing it
  LONG lMatch;                  // match number: FATTRS.lMatch selects exactly this font
  USHORT fsDefn;                // FM_DEFN_
  USHORT fsSelection;           // FM_SEL_
  USHORT usCodePage;            // 850
  USHORT usWeightClass;         // 1 (thin) .. 9 (black); 4 regular, 7 bold
  SHORT sFirstChar;             // first character code
  SHORT sLastChar;              // last character code
  SHORT sDefaultChar;           // drawn for codes without a glyph
  SHORT sNominalPointSize;      // decipoints
  SHORT sXDeviceRes;            // dots per inch the metrics are for
  SHORT sYDeviceRes;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;   // above the baseline
  LONG lMaxDescender;  // below the baseline, positive
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lMaxBaselineExt;  // lMaxAscender + lMaxDescender
  LONG lAveCharWidth;
  LONG lMaxCharInc;  // largest advance
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  PANOSE panose;
  BYTE abReserved[22];  // 0; pads the record to 228 bytes
} FONTMETRICS, *PFONTMETRICS;

#define FATTR_SEL_ITALIC 0x0001u
#define FATTR_SEL_BOLD 0x0002u
#define FATTR_FONTUSE_NOMIX 0x0002u
#define FATTR_FONTUSE_OUTLINE 0x0004u

// Attributes of a logical font; 56 bytes. Fields, in declared order:
typedef struct _FATTRS {
  USHORT usRecordLength;      // sizeof(FATTRS)
  USHORT fsSelection;         // FATTR_SEL_
  LONG lMatch;                // a FONTMETRICS lMatch, or 0 to match by name
  CHAR szFacename[FACESIZE];  // "Tms Rmn Bold Italic"
  USHORT usCodePage;          // 0: the space's
  USHORT fsFontUse;           // FATTR_FONTUSE_
  LONG lMaxBaselineExt;       // wanted height for image fonts; 0
  LONG lAveCharWidth;         // wanted width for image fonts; 0
  LONG lReserved;             // 0; pads the record to 56 bytes
} FATTRS, *PFATTRS;

#define QF_PUBLIC 0x0001u
#define QF_PRIVATE 0x0002u
// Fonts whose face name (or, with no match of a face name, family name)
// equals pszFacename (null: all). *plReqFonts in: how many records to fill,
// out: how many were filled. Answers the number of fonts not returned,
// GPI_ALTERROR on failure.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS afmMetrics);

#define FONT_DEFAULT 1L  // no such face: the default face was taken
#define FONT_MATCH 2L
// pszName (an 8-byte logical font name) is not used. lLcid 1..254. The face
// is the public font of lMatch when that is one, else the one named
// szFacename (a family name with FATTR_SEL_ bits takes that style).
LONG GpiCreateLogFont(HPS hps, PCSZ pszName, LONG lLcid, PFATTRS pfatAttrs);
BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
BOOL GpiSetCharSet(HPS hps, LONG lLcid);  // 0: the default font
LONG GpiQueryCharSet(HPS hps);
// The em box of outline fonts in world coordinates (16.16): cy is the
// height of the em square (the pel size), cx its width.
BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

#define CHS_OPAQUE 0x0010u  // fill the text box in the background colour first
#define CHS_VECTOR 0x0020u  // alAdx gives the advance of every character
#define CHS_CLIP 0x0040u    // clip to prclRect
// Text is one byte per character in the space's code page, drawn from the
// baseline point in the current colour and mix (glyph pels only, no
// antialiasing); the current position moves to the end.
LONG GpiCharStringPosAt(HPS hps, PPOINTL pptlStart, PRECTL prclRect, ULONG flOptions, LONG lCount,
                        PCSZ pchString, PLONG alAdx);
LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCSZ pchString);
LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString);
// lCount + 1 positions relative to (0, 0): the start of every character and
// the end point. With CHS_VECTOR the advances come from alXincrements.
BOOL GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, PCSZ pchString, PLONG alXincrements,
                           PPOINTL aptlPositions);

#define CVTC_WORLD 11L
#define CVTC_PAGE 12L
#define CVTC_DEVICE 13L
BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, PPOINTL aptlPoints);

#ifdef __cplusplus
}
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "the header size the library gives");
static_assert(sizeof(FATTRS) == 56, "the record length the library gives");
static_assert(sizeof(FONTMETRICS) == 228, "the metrics length the library gives");
#endif
