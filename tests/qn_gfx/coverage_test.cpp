// The pixel-coverage rules of rasterizer.h, pinned pel by pel.
#include <gtest/gtest.h>

#include <functional>

#include "canvas.h"

using testing_gfx::Canvas;
using testing_gfx::rows;

namespace {

// Draws lines, boxes, arcs and areas on small canvases and compares the pels with pictures written
// as text. A table feeds one parameterised test: each case gives a canvas size, a function that
// draws on it and the expected grid. The helpers for lines, boxes and areas first move the current
// position, because the Gpi calls start from it. The tests after the table check what a single
// picture cannot show, such as fill against outline over many box shapes, the position an arc
// leaves behind, and figures at the ends of the coordinate range.
struct CoverageCase {
  const char *name;
  LONG width, height;
  std::function<void(const Canvas &)> draw;
  std::string expected;
};

// GoogleTest finds this through argument lookup and prints the name; otherwise a failure would
// show the raw bytes of the struct.
void PrintTo(const CoverageCase &c, std::ostream *os) { *os << c.name; }

class Coverage : public testing::TestWithParam<CoverageCase> {};

TEST_P(Coverage, PaintsExactlyThesePels) {
  const CoverageCase &c = GetParam();
  Canvas canvas(c.width, c.height);
  c.draw(canvas);
  EXPECT_EQ(canvas.grid(), c.expected) << c.name;
}

// The helpers return void because the ASSERT macros need it. A failed one leaves only the helper,
// so the case goes on and its grid is still compared.
void line(const Canvas &c, LONG x0, LONG y0, LONG x1, LONG y1) {
  c.move(x0, y0);
  POINTL p{x1, y1};
  ASSERT_EQ(GpiLine(c.ps, &p), GPI_OK);
}

// The box runs from the current position to the opposite corner. h and v are the full axes of the
// corner ellipse, so 4 and 4 round each corner over 2 pels and 0 keeps it square.
void box(const Canvas &c, LONG control, LONG x0, LONG y0, LONG x1, LONG y1, LONG h = 0, LONG v = 0) {
  c.move(x0, y0);
  POINTL p{x1, y1};
  ASSERT_EQ(GpiBox(c.ps, control, &p, h, v), GPI_OK);
}

// The position is left to the caller, since the call first draws a line from there to the start of
// the arc.
void arc(const Canvas &c, LONG cx, LONG cy, LONG p, LONG q, double start, double sweep) {
  ARCPARAMS ap{p, q, 0, 0};
  ASSERT_TRUE(GpiSetArcParams(c.ps, &ap));
  POINTL centre{cx, cy};
  // The multiplier 0x8000 is 0.5 in 16.16 fixed point, so p and q act as full axes: 6 and 4 give
  // radii of 3 and 2. The angles are degrees in the same format.
  ASSERT_EQ(GpiPartialArc(c.ps, &centre, 0x8000, static_cast<FIXED>(start * 65536),
                          static_cast<FIXED>(sweep * 65536)),
            GPI_OK);
}

void area(const Canvas &c, std::initializer_list<POINTL> pts) {
  // The first point becomes the current position and the polyline takes the rest, so three points
  // give a count of 2. The list must not be empty.
  c.move(pts.begin()->x, pts.begin()->y);
  ASSERT_TRUE(GpiBeginArea(c.ps, BA_NOBOUNDARY | BA_ALTERNATE));
  ASSERT_EQ(GpiPolyLine(c.ps, static_cast<LONG>(pts.size() - 1), const_cast<PPOINTL>(pts.begin() + 1)),
            GPI_OK);
  ASSERT_EQ(GpiEndArea(c.ps), GPI_OK);
}

// Grids are written top row first, so y = 0 is the last string. The shallow line from (0, 0) to
// (4, 2) has the heights 0, 0.5, 1, 1.5 and 2, which round to 0, 1, 1, 2 and 2; drawn backwards it
// must round the same way.
const CoverageCase kCases[] = {
    {"HorizontalLineHasBothEnds", 7, 2, [](const Canvas &c) { line(c, 1, 1, 5, 1); },
     rows({".#####.", "......."})},
    {"VerticalLineHasBothEnds", 3, 5, [](const Canvas &c) { line(c, 1, 0, 1, 3); },
     rows({"...", ".#.", ".#.", ".#.", ".#."})},
    {"SinglePointLine", 3, 3, [](const Canvas &c) { line(c, 1, 1, 1, 1); }, rows({"...", ".#.", "..."})},
    {"ShallowLineRoundsHalvesUp", 5, 3, [](const Canvas &c) { line(c, 0, 0, 4, 2); },
     rows({"...##", ".##..", "#...."})},
    {"ReversedLineCoversTheSamePels", 5, 3, [](const Canvas &c) { line(c, 4, 2, 0, 0); },
     rows({"...##", ".##..", "#...."})},
    {"SteepLine", 3, 5, [](const Canvas &c) { line(c, 0, 0, 2, 4); },
     rows({"..#", "..#", ".#.", ".#.", "#.."})},
    {"DiagonalLine", 4, 4, [](const Canvas &c) { line(c, 0, 3, 3, 0); },
     rows({"#...", ".#..", "..#.", "...#"})},
    {"BoxOutlineIncludesBothCorners", 6, 5, [](const Canvas &c) { box(c, DRO_OUTLINE, 1, 1, 4, 3); },
     rows({"......", ".####.", ".#..#.", ".####.", "......"})},
    {"BoxFillIncludesBothCorners", 6, 5, [](const Canvas &c) { box(c, DRO_OUTLINEFILL, 4, 3, 1, 1); },
     rows({"......", ".####.", ".####.", ".####.", "......"})},
    {"OnePelBox", 3, 3, [](const Canvas &c) { box(c, DRO_OUTLINEFILL, 1, 1, 1, 1); },
     rows({"...", ".#.", "..."})},
    {"RoundedBoxOutline", 7, 7, [](const Canvas &c) { box(c, DRO_OUTLINE, 0, 0, 6, 6, 4, 4); },
     rows({"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."})},
    {"RoundedBoxFill", 7, 7, [](const Canvas &c) { box(c, DRO_OUTLINEFILL, 0, 0, 6, 6, 4, 4); },
     rows({"..###..", ".#####.", "#######", "#######", "#######", ".#####.", "..###.."})},
    {"FullEllipseOutline", 7, 7,
     [](const Canvas &c) {
       // This is where the arc starts, 3 to the right of the centre, so the joining line adds no
       // pel.
       c.move(6, 3);
       arc(c, 3, 3, 6, 4, 0, 360);
     },
     rows({".......", "...#...", ".##.##.", "#.....#", ".##.##.", "...#...", "......."})},
    {"FullEllipseFill", 7, 7,
     [](const Canvas &c) {
       // A full arc takes the current position as its centre.
       c.move(3, 3);
       ARCPARAMS ap{6, 4, 0, 0};
       GpiSetArcParams(c.ps, &ap);
       GpiFullArc(c.ps, DRO_OUTLINEFILL, 0x8000);
     },
     rows({".......", "...#...", ".#####.", "#######", ".#####.", "...#...", "......."})},
    {"QuarterArcFromItsStart", 7, 7,
     [](const Canvas &c) {
       // Angles run counterclockwise from the right, so 90 degrees lead from (6, 3) up to (3, 5).
       c.move(6, 3);
       arc(c, 3, 3, 6, 4, 0, 90);
     },
     rows({".......", "...#...", "....##.", "......#", ".......", ".......", "......."})},
    {"ArcDrawsTheLineFromTheCurrentPosition", 7, 7,
     [](const Canvas &c) {
       // Starting below the arc makes the joining line visible: it covers x = 6 from y = 0 to 3.
       c.move(6, 0);
       arc(c, 3, 3, 6, 4, 0, 90);
     },
     rows({".......", "...#...", "....##.", "......#", "......#", "......#", "......#"})},
    {"PieSliceAreaCoversItsRadiiAndArc", 7, 7,
     [](const Canvas &c) {
       // Starting at the centre makes the joining line the first radius; the GpiLine back to the
       // centre is the second.
       c.move(3, 3);
       GpiBeginArea(c.ps, BA_NOBOUNDARY);
       arc(c, 3, 3, 6, 4, 0, 90);
       POINTL centre{3, 3};
       GpiLine(c.ps, &centre);
       GpiEndArea(c.ps);
     },
     rows({".......", "...#...", "...###.", "...####", ".......", ".......", "......."})},
    {"FullEllipseAreaEqualsTheFill", 7, 7,
     [](const Canvas &c) {
       // The line out to (6, 3) and the one back run over each other and enclose nothing, so the
       // picture equals that of FullEllipseFill.
       c.move(3, 3);
       GpiBeginArea(c.ps, BA_NOBOUNDARY);
       arc(c, 3, 3, 6, 4, 0, 360);
       POINTL centre{3, 3};
       GpiLine(c.ps, &centre);
       GpiEndArea(c.ps);
     },
     rows({".......", "...#...", ".#####.", "#######", ".#####.", "...#...", "......."})},
    {"TriangleAreaIncludesItsBoundary", 5, 5,
     [](const Canvas &c) {
       area(c, {{0, 0}, {4, 0}, {0, 4}});
     },
     rows({"#....", "##...", "###..", "####.", "#####"})},
    {"AreaClosesItsFigure", 5, 5,
     [](const Canvas &c) {
       // The points leave the left side open, from (0, 4) down to (0, 0); ending the area closes
       // it.
       area(c, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
     },
     rows({"#####", "#####", "#####", "#####", "#####"})},
    {"AlternateFillLeavesTheInnerHole", 9, 9,
     [](const Canvas &c) {
       // A point within the inner square lies inside both figures, an even count, and stays
       // unpainted. The inner edges at 2 and 6 are painted themselves, so the hole covers only 3
       // to 5 each way.
       c.move(0, 0);
       GpiBeginArea(c.ps, BA_ALTERNATE);
       POINTL outer[] = {{8, 0}, {8, 8}, {0, 8}};
       GpiPolyLine(c.ps, 3, outer);
       c.move(2, 2);
       POINTL inner[] = {{6, 2}, {6, 6}, {2, 6}};
       GpiPolyLine(c.ps, 3, inner);
       GpiEndArea(c.ps);
     },
     rows({"#########", "#########", "#########", "###...###", "###...###", "###...###", "#########",
           "#########", "#########"})},
};

INSTANTIATE_TEST_SUITE_P(Rules, Coverage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CoverageCase> &i) {
                           // The name becomes part of the test's name, so it must be unique in the
                           // table and use only letters, digits and underscores.
                           return std::string(i.param.name);
                         });

}  // namespace

TEST(CoverageRules, FillCoversOutlineAndOutlinePlusInteriorIsFill) {
  // For boxes and ellipses of many shapes: outline within fill, and fill
  // minus outline is what DRO_OUTLINEFILL paints in the area colour when it
  // differs from the line colour.
  for (LONG w = 0; w < 9; ++w)
    for (LONG h = 0; h < 7; ++h)
      for (LONG r = 0; r < 6; r += 2) {
        Canvas fill(12, 10), outline(12, 10), both(12, 10);
        fill.move(1, 1);
        outline.move(1, 1);
        both.move(1, 1);
        // Both corners count, so w = 0 is one pel wide, and the sizes run from 1 x 1 to 9 x 7, all
        // within the canvas.
        POINTL p{1 + w, 1 + h};
        GpiBox(fill.ps, DRO_FILL, &p, r, r);
        GpiBox(outline.ps, DRO_OUTLINE, &p, r, r);
        AREABUNDLE ab{};
        ab.lColor = 0x00FF00;
        // Only the area colour changes. The line colour stays white from the canvas, which tells
        // the outline from the green interior.
        GpiSetAttrs(both.ps, PRIM_AREA, ABB_COLOR, 0, &ab);
        GpiBox(both.ps, DRO_OUTLINEFILL, &p, r, r);
        for (LONG y = 0; y < 10; ++y)
          for (LONG x = 0; x < 12; ++x) {
            bool f = fill.pel(x, y) != 0, o = outline.pel(x, y) != 0;
            // A pel of the outline must also belong to the fill.
            ASSERT_TRUE(!o || f) << w << "x" << h << " r" << r << " at " << x << "," << y;
            LONG expect = o ? 0xFFFFFF : f ? 0x00FF00 : 0;
            ASSERT_EQ(both.pel(x, y), expect) << w << "x" << h << " r" << r << " at " << x << "," << y;
          }
      }
}

TEST(CoverageRules, ArcLeavesThePositionAtItsEnd) {
  Canvas c(9, 9);
  c.move(0, 0);
  ARCPARAMS ap{6, 6, 0, 0};
  GpiSetArcParams(c.ps, &ap);
  POINTL centre{4, 4};
  GpiSetLineType(c.ps, LINETYPE_INVISIBLE);
  // The parameters halve to a radius of 3, and 90 degrees from a start of 90 end at 180, at x = 4
  // - 3. The position must move there although the line type draws nothing.
  ASSERT_EQ(GpiPartialArc(c.ps, &centre, 0x8000, 90 << 16, 90 << 16), GPI_OK);
  EXPECT_EQ(c.grid().find('#'), std::string::npos);  // invisible: nothing drawn
  POINTL pos;
  GpiQueryCurrentPosition(c.ps, &pos);
  EXPECT_EQ(pos.x, 1);  // 180 degrees: centre - a
  EXPECT_EQ(pos.y, 4);
}

TEST(CoverageRules, PolylineFromCurrentPositionDoesNotClose) {
  Canvas c(4, 4);
  c.move(0, 0);
  POINTL pts[] = {{3, 0}, {3, 3}};
  ASSERT_EQ(GpiPolyLine(c.ps, 2, pts), GPI_OK);
  // A closing line from (3, 3) to (0, 0) would also set (1, 1) and (2, 2).
  EXPECT_EQ(c.grid(), rows({"...#", "...#", "...#", "####"}));
}

TEST(CoverageRules, HugeFiguresDrawTheirVisiblePartOnly) {
  // Coordinates near the ends of the 32-bit range: nothing overflows, and
  // the work is bounded by the visible part (a hang here would time out).
  Canvas c(8, 6);
  // The lowest value is written as a difference because 2147483648 does not fit a 32-bit int
  // before the minus sign is applied.
  const LONG big = 0x7FFFFFFF, small = -0x7FFFFFFF - 1;
  c.move(small, 2);
  POINTL far{big, 2};
  // The line spans 2^32 - 1, more than a signed 32-bit difference can hold.
  ASSERT_EQ(GpiLine(c.ps, &far), GPI_OK);
  EXPECT_EQ(c.grid(), rows({"........", "........", "........", "########", "........", "........"}));
  c.clear();
  c.move(small, small);
  POINTL corner{big, big};
  ASSERT_EQ(GpiBox(c.ps, DRO_OUTLINE, &corner, big, big), GPI_OK);
  ASSERT_EQ(GpiBox(c.ps, DRO_OUTLINEFILL, &corner, 0, 0), GPI_OK);
  EXPECT_EQ(c.grid().find('.'), std::string::npos);
  c.clear();
  ARCPARAMS ap{big, big, 0, 0};
  GpiSetArcParams(c.ps, &ap);
  POINTL centre{4, 3};
  c.move(4, 3);
  // The multiplier is nearly 32768, so the radius comes to about 2^46 and needs 64-bit arithmetic.
  ASSERT_EQ(GpiPartialArc(c.ps, &centre, 0x7FFFFFFF, 10 << 16, 100 << 16), GPI_OK);
  c.move(4, 3);  // the arc left the position at its far end
  ASSERT_EQ(GpiFullArc(c.ps, DRO_OUTLINEFILL, 0x7FFFFFFF), GPI_OK);
  EXPECT_EQ(c.grid().find('.'), std::string::npos);  // the canvas lies inside the ellipse
  c.clear();
  c.move(small, small);
  GpiBeginArea(c.ps, BA_NOBOUNDARY);
  POINTL tri[] = {{big, small}, {0, big}};
  GpiPolyLine(c.ps, 2, tri);
  // 0x10000 is a multiplier of 1.0. The ellipse joins the triangle in the same area, and from here
  // on the results of the calls are checked, not the pels.
  GpiPartialArc(c.ps, &centre, 0x10000, 0, 360 << 16);
  ASSERT_EQ(GpiEndArea(c.ps), GPI_OK);
  // With inclusive corners the target is 2^32 pels wide, one more than an unsigned 32-bit number
  // holds. GpiBitBlt reads the same points with an exclusive corner and stretches the canvas onto
  // itself.
  POINTL wc[4] = {{small, small}, {big, big}, {0, 0}, {big, big}};
  ASSERT_EQ(GpiWCBitBlt(c.ps, 0, 4, wc, ROP_PATCOPY, BBO_OR), GPI_OK);
  ASSERT_EQ(GpiBitBlt(c.ps, c.ps, 4, wc, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  RECTL r{small, small, big, big};
  HRGN h = GpiCreateRegion(c.ps, 1, &r);
  // The right edge would move to 2^32 - 2, beyond the range of a LONG, and the call must still
  // succeed.
  POINTL off{big, big};
  EXPECT_TRUE(GpiOffsetRegion(c.ps, h, &off));
  GpiDestroyRegion(c.ps, h);
}
