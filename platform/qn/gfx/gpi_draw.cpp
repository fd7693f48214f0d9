// Lines, boxes, arcs, areas, pels and regions.
#include <cmath>

#include "gpi_internal.h"

using namespace qn::gfx;

namespace qn::gfx {

// Paints spans given in the space's own coordinates: the painter receives the target's clip and
// origin along with the pixel. A space without a surface counts as success, since there is nothing
// to paint on. False means that the target could not be obtained or that the colour has no device
// pixel. GpiBox, GpiPartialArc, GpiFullArc and GpiSetPel paint through here.
bool paintSpans(PresentationSpace &ps, std::span<const Span> spans, LONG color, LONG mix) {
  Engine &e = Engine::instance();
  Target t;
  if (!e.target(ps, t)) return false;
  if (!t.surface) return true;
  uint32_t pixel;
  if (!e.devicePixel(ps, *t.surface, color, pixel)) {
    setLastError(QNERR_INVALID_COLOR);
    return false;
  }
  Painter p(*t.surface, t.clip, t.origin, pixel, mixOf(mix));
  p.fillSpans(spans);
  return true;
}

// Gives the window that shapes are cut to while their spans are built. With no target or no
// surface the result is a default Rect, not an error; the paint step that follows obtains its own
// target and reports the failure there. The Target used here is local and ends with the call.
Rect drawWindow(PresentationSpace &ps) {
  Target t;
  if (!Engine::instance().target(ps, t, Engine::Use::Measure) || !t.surface) return Rect{};
  return t.window;
}

namespace {

bool visibleLines(const PresentationSpace &ps) { return ps.lineType != LINETYPE_INVISIBLE; }

// Turns the arc parameters and a 16.16 multiplier into half axes counted in half pels, so that odd
// diameters stay exact. With lP = 5 and mult = 0x8000 (0.5) the result is 2 * 5 * 0.5 = 5 half
// pels, a radius of 2.5 pels. The sign of lP and lQ is dropped, and v is widened before fabs so
// that the lowest LONG does not overflow.
ArcEllipse ellipseOf(const PresentationSpace &ps, Point centre, FIXED mult) {
  auto half = [mult](LONG v) {
    // 2 * |v| * mult / 2^16, rounded to whole half pels.
    long double x = 2.0L * std::fabs(static_cast<long double>(v)) * static_cast<long double>(mult) / 65536.0L;
    return static_cast<int64_t>(std::llround(x));
  };
  return ArcEllipse{centre, half(ps.arc.lP), half(ps.arc.lQ)};
}

LONG rgnKind(const Region &r) {
  size_t n = r.rectCount();
  return n == 0 ? RGN_NULL : n == 1 ? RGN_RECT : RGN_COMPLEX;
}

// Builds the union of the rectangles, so overlapping or repeated ones are harmless. A count of
// zero succeeds with an empty region and needs no array. A failure can leave out partly built,
// which is why callers pass a fresh region and not one in use.
bool regionFromRects(Region &out, LONG lCount, const RECTL *rects) {
  out.clear();
  if (lCount < 0 || (lCount > 0 && !rects)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return false;
  }
  for (LONG i = 0; i < lCount; ++i) {
    const RECTL &r = rects[i];
    if (!out.unite(Rect{r.xLeft, r.yBottom, r.xRight, r.yTop})) {
      setLastError(QNERR_OUT_OF_MEMORY);
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace qn::gfx

extern "C" {

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
  SpaceCall ps("GpiMove", hps);
  if (!ps) return FALSE;
  if (!pptlPoint) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  ps->position = *pptlPoint;
  // Inside an area the move also starts a new figure in the path, so that later lines begin from
  // here.
  if (ps->inArea) ps->areaPath.moveTo(toPoint(*pptlPoint));
  return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  SpaceCall ps("GpiQueryCurrentPosition", hps);
  if (!ps || !pptlPoint) return FALSE;
  *pptlPoint = ps->position;
  return TRUE;
}

// Draws from the current position to the end point, or adds the line to the path while an area is
// open. The position advances before the line type and the target are checked, so it has moved
// even when the line is invisible or the call fails after that.
LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) {
  SpaceCall ps("GpiLine", hps);
  if (!ps) return GPI_ERROR;
  Engine &e = Engine::instance();
  if (!pptlEndPoint) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  Point a = toPoint(ps->position), b = toPoint(*pptlEndPoint);
  ps->position = *pptlEndPoint;
  if (ps->inArea) {
    ps->areaPath.lineTo(b);
    return GPI_OK;
  }
  if (!visibleLines(*ps)) return GPI_OK;
  // One line never covers a pel twice: straight to the painter.
  Target t;
  if (!e.target(*ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  uint32_t pixel;
  if (!e.devicePixel(*ps, *t.surface, ps->color, pixel)) return GPI_ERROR;
  Painter p(*t.surface, t.clip, t.origin, pixel, mixOf(ps->mix));
  p.line(a, b);
  return GPI_OK;
}

// Draws connected lines from the current position and leaves the position at the last point. A
// count of zero succeeds and moves nothing.
LONG GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) {
  SpaceCall ps("GpiPolyLine", hps);
  if (!ps) return GPI_ERROR;
  if (lCount < 0 || (lCount > 0 && !aptlPoints)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  if (lCount == 0) return GPI_OK;
  if (ps->inArea) {
    for (LONG i = 0; i < lCount; ++i) ps->areaPath.lineTo(toPoint(aptlPoints[i]));
    ps->position = aptlPoints[lCount - 1];
    return GPI_OK;
  }
  // The start must be saved before the position is overwritten on the next line, because the first
  // segment begins there.
  Point from = toPoint(ps->position);
  ps->position = aptlPoints[lCount - 1];
  if (!visibleLines(*ps)) return GPI_OK;
  Engine &e = Engine::instance();
  Target t;
  if (!e.target(*ps, t)) return GPI_ERROR;
  if (!t.surface) return GPI_OK;
  uint32_t pixel;
  if (!e.devicePixel(*ps, *t.surface, ps->color, pixel)) {
    setLastError(QNERR_INVALID_COLOR);
    return GPI_ERROR;
  }
  Mix mix = mixOf(ps->mix);
  Painter p(*t.surface, t.clip, t.origin, pixel, mix);
  // Xor and Invert undo themselves when applied twice: a corner shared by two segments would get
  // its old colour back. Those two mixes therefore take the collected path below.
  if (mix != Mix::Xor && mix != Mix::Invert) {
    // In these mixes a pel painted twice looks painted once, so the
    // segments go to the painter one by one, as single lines do.
    for (LONG i = 0; i < lCount; ++i) {
      Point to = toPoint(aptlPoints[i]);
      p.line(from, to);
      from = to;
    }
    return GPI_OK;
  }
  // Elsewhere each pel is painted once.
  ps->points.clear();
  // The current position goes in front, so lCount points become lCount + 1 vertices and lCount
  // segments.
  ps->points.push_back(from);
  for (LONG i = 0; i < lCount; ++i) ps->points.push_back(toPoint(aptlPoints[i]));
  p.polylineOnce(ps->points, ps->pelMask);
  return GPI_OK;
}

// Draws a box between the current position and the given corner, which may be rounded, without
// moving the position. Filling and outlining are separate passes, as they can differ in colour and
// mix.
LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlPoint, LONG lHRound, LONG lVRound) {
  SpaceCall ps("GpiBox", hps);
  if (!ps) return GPI_ERROR;
  if (!pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  RowShape shape = RowShape::box(toPoint(ps->position), toPoint(*pptlPoint), lHRound, lVRound);
  bool fill = lControl != DRO_OUTLINE, outline = lControl != DRO_FILL && visibleLines(*ps);
  // When outline and fill share colour and mix, one fill over the whole shape gives both, and the
  // outline pass is dropped.
  bool sameLook = ps->area.lColor == ps->color && ps->area.usMixMode == ps->mix;
  bool ok = true;
  Rect window = drawWindow(*ps);
  ps->spans.clear();
  if (fill && ps->area.usSymbol != PATSYM_BLANK) {
    if (outline && sameLook) {
      shape.addFill(ps->spans, window);
      outline = false;
    } else if (outline) {
      // With a different outline the fill takes just the interior, so that border pels are not
      // painted by both passes. Under a mix such as Xor the overlap would show.
      shape.addInterior(ps->spans, window);
    } else {
      shape.addFill(ps->spans, window);
    }
    ok = paintSpans(*ps, ps->spans.spans(), ps->area.lColor, ps->area.usMixMode);
  }
  // Still reached after a blank pattern has skipped the fill, because outline is cleared only when
  // a fill stands in for it.
  if (outline) {
    ps->spans.clear();
    shape.addOutline(ps->spans, window);
    // The paint call comes first in the && so that the outline is attempted even if the fill
    // failed; either failure makes the result an error.
    ok = paintSpans(*ps, ps->spans.spans(), ps->color, ps->mix) && ok;
  }
  return ok ? GPI_OK : GPI_ERROR;
}

BOOL GpiSetArcParams(HPS hps, PARCPARAMS parcpArcParams) {
  SpaceCall ps("GpiSetArcParams", hps);
  if (!ps) return FALSE;
  if (!parcpArcParams) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only ellipses aligned with the axes are supported: ellipseOf reads lP and lQ alone, so a
  // nonzero lR or lS is refused here and the stored parameters stay as they were.
  if (parcpArcParams->lR != 0 || parcpArcParams->lS != 0) {
    setLastError(QNERR_INVALID_ARC_PARAMS);
    return FALSE;
  }
  ps->arc = *parcpArcParams;
  return TRUE;
}

BOOL GpiQueryArcParams(HPS hps, PARCPARAMS parcpArcParams) {
  SpaceCall ps("GpiQueryArcParams", hps);
  if (!ps || !parcpArcParams) return FALSE;
  *parcpArcParams = ps->arc;
  return TRUE;
}

// Draws a line from the current position to the start of the arc, then the arc, and leaves the
// position at the arc's end. While an area is open the arc goes into the path instead. A negative
// sweep is refused; a negative start angle is accepted.
LONG GpiPartialArc(HPS hps, PPOINTL pptlCenter, FIXED fxMultiplier, FIXED fxStartAngle, FIXED fxSweepAngle) {
  SpaceCall ps("GpiPartialArc", hps);
  if (!ps) return GPI_ERROR;
  if (!pptlCenter || fxMultiplier < 0 || fxSweepAngle < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  ArcEllipse el = ellipseOf(*ps, toPoint(*pptlCenter), fxMultiplier);
  // The angles are 16.16 degrees, so 0x5A0000 is 90.0. The sweep is capped at one full turn: 400
  // degrees becomes 360, and the end point is computed from the capped value.
  double start = fxStartAngle / 65536.0, sweep = std::min(fxSweepAngle / 65536.0, 360.0);
  Point startPel = el.pointAt(start), endPel = el.pointAt(start + sweep);
  Point from = toPoint(ps->position);
  ps->position = POINTL{endPel.x, endPel.y};
  if (ps->inArea) {
    ps->areaPath.arc(el, start, sweep);
    return GPI_OK;
  }
  if (!visibleLines(*ps)) return GPI_OK;
  Rect window = drawWindow(*ps);
  ps->spans.clear();
  // A zero sweep leaves just this connecting line. Line and arc are gathered in one list and
  // normalized together, since both can cover the start pel.
  addLine(ps->spans, from, startPel, window);
  if (sweep > 0) addArc(ps->spans, el, start, sweep, window);
  ps->spans.normalize();
  return paintSpans(*ps, ps->spans.spans(), ps->color, ps->mix) ? GPI_OK : GPI_ERROR;
}

// Draws a whole ellipse centred on the current position, which does not move. The size comes from
// the arc parameters times the multiplier.
LONG GpiFullArc(HPS hps, LONG lControl, FIXED fxMultiplier) {
  SpaceCall ps("GpiFullArc", hps);
  if (!ps) return GPI_ERROR;
  if (lControl < DRO_FILL || lControl > DRO_OUTLINEFILL || fxMultiplier < 0) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  ArcEllipse el = ellipseOf(*ps, toPoint(ps->position), fxMultiplier);
  RowShape shape = RowShape::ellipse(el.centre, el.a2, el.b2);
  Rect window = drawWindow(*ps);
  ps->spans.clear();
  bool ok = true;
  if (lControl != DRO_OUTLINE) {
    shape.addFill(ps->spans, window);
    ok = paintSpans(*ps, ps->spans.spans(), ps->area.lColor, ps->area.usMixMode);
  } else if (visibleLines(*ps)) {
    shape.addOutline(ps->spans, window);
    ok = paintSpans(*ps, ps->spans.spans(), ps->color, ps->mix);
  }
  return ok ? GPI_OK : GPI_ERROR;
}

// Opens an area. Until GpiEndArea, moves, lines, polylines and partial arcs extend the path
// instead of painting. Areas do not nest: a second begin fails and keeps the open path. The path
// starts at the current position, so a line may follow without a move.
BOOL GpiBeginArea(HPS hps, ULONG flOptions) {
  SpaceCall ps("GpiBeginArea", hps);
  if (!ps) return FALSE;
  if (ps->inArea) {
    setLastError(QNERR_AREA_STATE);
    return FALSE;
  }
  ps->inArea = true;
  ps->areaPath.clear();
  ps->areaPath.moveTo(toPoint(ps->position));
  return TRUE;
}

LONG GpiEndArea(HPS hps) {
  SpaceCall ps("GpiEndArea", hps);
  if (!ps) return GPI_ERROR;
  if (!ps->inArea) {
    setLastError(QNERR_AREA_STATE);
    return GPI_ERROR;
  }
  // The area is closed before the steps that can fail, so an error below still ends it and the
  // next GpiBeginArea can succeed.
  ps->inArea = false;
  // A blank pattern paints nothing, so the path is dropped without asking for a target.
  if (ps->area.usSymbol == PATSYM_BLANK) {
    ps->areaPath.clear();
    return GPI_OK;
  }
  // The rows go to the surface a few at a time, while they are in the cache.
  Rect window = drawWindow(*ps);
  Engine &e = Engine::instance();
  Target t;
  // The zero is never painted: the painter is reached only when a surface exists and devicePixel
  // has succeeded.
  uint32_t pixel = 0;
  LONG result = GPI_OK;
  if (!e.target(*ps, t)) {
    result = GPI_ERROR;
  } else if (t.surface && !e.devicePixel(*ps, *t.surface, ps->area.lColor, pixel)) {
    setLastError(QNERR_INVALID_COLOR);
    result = GPI_ERROR;
  }
  if (result != GPI_OK || !t.surface) {
    ps->areaPath.clear();
    return result;
  }
  Painter p(*t.surface, t.clip, t.origin, pixel, mixOf(ps->area.usMixMode));
  PaintingSink sink(p);
  ps->areaPath.fill(sink, window);
  return GPI_OK;
}

LONG GpiSetPel(HPS hps, PPOINTL pptlPoint) {
  SpaceCall ps("GpiSetPel", hps);
  if (!ps) return GPI_ERROR;
  if (!pptlPoint) {
    setLastError(QNERR_INVALID_PARAMETER);
    return GPI_ERROR;
  }
  // A single pel is a span of one row whose right end is exclusive: x = 7 gives 7 to 8.
  Span s{pptlPoint->y, pptlPoint->x, pptlPoint->x + 1};
  return paintSpans(*ps, std::span<const Span>(&s, 1), ps->color, ps->mix) ? GPI_OK : GPI_ERROR;
}

// Returns the colour at a point, or -1 on failure. In RGB mode that is the RGB value, otherwise
// the nearest index in the space's logical colours.
LONG GpiQueryPel(HPS hps, PPOINTL pptlPoint) {
  SpaceCall ps("GpiQueryPel", hps);
  if (!ps) return -1;
  Engine &e = Engine::instance();
  if (!pptlPoint) {
    setLastError(QNERR_INVALID_PARAMETER);
    return -1;
  }
  Target t;
  if (!e.target(*ps, t)) return -1;
  // The sum is formed in 64 bits because a large coordinate plus the origin could overflow a LONG.
  int64_t x = int64_t{pptlPoint->x} + t.origin.x, y = int64_t{pptlPoint->y} + t.origin.y;
  // A memory space reads its whole bitmap; a window space only its own
  // visible pels (the clip), never another window's.
  bool inside = t.surface && !ps->hwnd &&
                t.surface->bounds().contains(static_cast<int32_t>(x), static_cast<int32_t>(y));
  // Right and top edges are exclusive: a clip from 0 to 10 admits 9 but not 10.
  for (const Rect &c : t.clip) inside = inside || (x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1);
  if (!t.surface || !inside) {
    setLastError(QNERR_INVALID_COORDS);
    return -1;
  }
  uint32_t rgb = t.surface->rgbFromPixel(t.surface->pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
  // The screen lock is given up as soon as the pel has been read; the colour lookup below does not
  // need the surface.
  t.screenLock = {};
  if (ps->rgbMode) return static_cast<LONG>(rgb);
  return nearestLogicalIndex(*ps, rgb);
}

// ---- regions ----------------------------------------------------------------

HRGN GpiCreateRegion(HPS hps, LONG lCount, PRECTL arclRectangles) {
  if (injectedFault("GpiCreateRegion")) return 0;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  if (hps && !lookupPS(hps)) return 0;
  auto r = std::make_unique<RegionObject>();
  if (!regionFromRects(r->region, lCount, arclRectangles)) return 0;
  HRGN h = e.regions.add(std::move(r));
  if (!h) setLastError(QNERR_OUT_OF_MEMORY);
  return h;
}

BOOL GpiDestroyRegion(HPS hps, HRGN hrgn) {
  if (injectedFault("GpiDestroyRegion")) return FALSE;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return FALSE;
  // A region serving as the clip of a living space cannot be destroyed. If that space is gone, the
  // leftover handle in selectedIn does not block the call.
  if (r->selectedIn && e.spaces.get(r->selectedIn)) {
    setLastError(QNERR_INVALID_HRGN);
    return FALSE;
  }
  e.regions.remove(hrgn);
  return TRUE;
}

BOOL GpiSetRegion(HPS hps, HRGN hrgn, LONG lCount, PRECTL arclRectangles) {
  if (injectedFault("GpiSetRegion")) return FALSE;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return FALSE;
  // The new shape is built aside and moved in on success, so a bad array or lack of memory leaves
  // the old region intact.
  Region nr;
  if (!regionFromRects(nr, lCount, arclRectangles)) return FALSE;
  r->region = std::move(nr);
  // The number comes from one engine-wide counter, so two changes, even to different regions, get
  // different versions. Code that alters a region must take a new one, as the combine and offset
  // calls do.
  r->version = ++e.regionVersions;
  return TRUE;
}

// Stores the combination of two regions in an existing destination and returns the kind of the
// result. For example, cutting columns 3 to 6 out of a rectangle of columns 0 to 10 over the same
// rows leaves two rectangles, so CRGN_DIFF returns RGN_COMPLEX.
LONG GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode) {
  if (injectedFault("GpiCombineRegion")) return RGN_ERROR;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *d = lookupRegion(hrgnDest);
  RegionObject *a = d ? lookupRegion(hrgnSrc1) : nullptr;
  if (!d || !a) return RGN_ERROR;
  RegionObject *b = nullptr;
  // A copy uses one source, so hrgnSrc2 is not looked at and may be invalid.
  if (lMode != CRGN_COPY) {
    b = lookupRegion(hrgnSrc2);
    if (!b) return RGN_ERROR;
  }
  // Working on a copy lets the destination also be a source, and keeps it unchanged if the
  // operation fails or the mode is unknown.
  Region result = a->region;
  bool ok = true;
  switch (lMode) {
    case CRGN_COPY:
      break;
    case CRGN_OR:
      ok = result.unite(b->region);
      break;
    case CRGN_AND:
      ok = result.intersect(b->region);
      break;
    case CRGN_XOR:
      ok = result.xorWith(b->region);
      break;
    case CRGN_DIFF:
      ok = result.subtract(b->region);
      break;
    default:
      setLastError(QNERR_INVALID_PARAMETER);
      return RGN_ERROR;
  }
  if (!ok) {
    setLastError(QNERR_OUT_OF_MEMORY);
    return RGN_ERROR;
  }
  d->region = std::move(result);
  d->version = ++e.regionVersions;
  return rgnKind(d->region);
}

BOOL GpiOffsetRegion(HPS hps, HRGN hrgn, PPOINTL pptlOffset) {
  if (injectedFault("GpiOffsetRegion")) return FALSE;
  Engine &e = Engine::instance();
  EngineLock lock(e.mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return FALSE;
  if (!pptlOffset) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  r->region.offset(pptlOffset->x, pptlOffset->y);
  r->version = ++e.regionVersions;
  return TRUE;
}

LONG GpiQueryRegionBox(HPS hps, HRGN hrgn, PRECTL prclBound) {
  if (injectedFault("GpiQueryRegionBox")) return RGN_ERROR;
  EngineLock lock(Engine::instance().mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return RGN_ERROR;
  // The bounding box is optional; a caller that passes null still learns the kind of region.
  if (prclBound) {
    Rect x = r->region.extents();
    *prclBound = RECTL{x.x0, x.y0, x.x1, x.y1};
  }
  return rgnKind(r->region);
}

// Returns the region's rectangles in batches, in the direction asked for. Here prclBound is an
// input, unlike in GpiQueryRegionBox: when given, rectangles are cut to it and empty results
// dropped before counting, so ircStart and the counts refer to what remains.
BOOL GpiQueryRegionRects(HPS hps, HRGN hrgn, PRECTL prclBound, PRGNRECT ctl, PRECTL arclRect) {
  if (injectedFault("GpiQueryRegionRects")) return FALSE;
  EngineLock lock(Engine::instance().mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r) return FALSE;
  if (!ctl || ctl->ircStart < 1 || (ctl->crc > 0 && !arclRect) ||
      (ctl->ulDirection != RECTDIR_LFRT_TOPBOT && ctl->ulDirection != RECTDIR_LFRT_BOTTOP)) {
    setLastError(QNERR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Rect> rects;
  if (ctl->ulDirection == RECTDIR_LFRT_TOPBOT)
    rects = r->region.rectanglesTopDown();
  else
    rects.assign(r->region.rectangles().begin(), r->region.rectangles().end());
  if (prclBound) {
    Rect bound{prclBound->xLeft, prclBound->yBottom, prclBound->xRight, prclBound->yTop};
    std::vector<Rect> kept;
    for (const Rect &x : rects)
      if (Rect c = x.intersected(bound); !c.isEmpty()) kept.push_back(c);
    rects = std::move(kept);
  }
  // A capacity of zero asks for the total, so the caller can size its array; arclRect may then be
  // null.
  if (ctl->crc == 0) {
    ctl->crcReturned = static_cast<ULONG>(rects.size());
    return TRUE;
  }
  ULONG n = 0;
  // ircStart counts from 1. With 5 rectangles, ircStart = 4 and crc = 10, entries 3 and 4 are
  // copied and crcReturned is 2. A start past the end succeeds with 0.
  for (size_t i = ctl->ircStart - 1; i < rects.size() && n < ctl->crc; ++i, ++n)
    arclRect[n] = RECTL{rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1};
  ctl->crcReturned = n;
  return TRUE;
}

LONG GpiPtInRegion(HPS hps, HRGN hrgn, PPOINTL pptlPoint) {
  if (injectedFault("GpiPtInRegion")) return PRGN_ERROR;
  EngineLock lock(Engine::instance().mutex);
  RegionObject *r = lookupRegion(hrgn);
  if (!r || !pptlPoint) return PRGN_ERROR;
  return r->region.contains(pptlPoint->x, pptlPoint->y) ? PRGN_INSIDE : PRGN_OUTSIDE;
}

// Makes a region the clip of the space and hands back the previous one. A zero handle removes the
// clip region and returns RGN_RECT. A region can be selected in one living space at a time, so one
// held by another is refused before anything changes.
LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN *phrgnOld) {
  SpaceCall ps("GpiSetClipRegion", hps);
  if (!ps) return RGN_ERROR;
  Engine &e = Engine::instance();
  RegionObject *r = nullptr;
  if (hrgn) {
    r = lookupRegion(hrgn);
    if (!r) return RGN_ERROR;
    if (r->selectedIn && r->selectedIn != hps && e.spaces.get(r->selectedIn)) {
      setLastError(QNERR_INVALID_HRGN);
      return RGN_ERROR;
    }
  }
  HRGN old = ps->clipRegion;
  // The old region is released before the new one is marked. If both are the same, the assignment
  // to selectedIn further down restores the mark; the reverse order would leave a selected region
  // looking free.
  if (RegionObject *o = e.regions.get(old)) o->selectedIn = 0;
  // The old handle is reported only if it still names a region; otherwise the caller gets 0.
  if (phrgnOld) *phrgnOld = e.regions.get(old) ? old : 0;
  ps->clipRegion = hrgn;
  // Marks the clip held by the space as out of date, since it was worked out for the previous
  // region.
  ps->clipValid = false;
  if (!r) return RGN_RECT;
  r->selectedIn = hps;
  return rgnKind(r->region);
}

HRGN GpiQueryClipRegion(HPS hps) {
  SpaceCall ps("GpiQueryClipRegion", hps);
  if (!ps) return HRGN_ERROR;
  Engine &e = Engine::instance();
  // A handle whose region no longer exists is reported as 0, the same as having no clip region;
  // HRGN_ERROR is kept for an unusable space.
  return e.regions.get(ps->clipRegion) ? ps->clipRegion : 0;
}

}  // extern "C"
