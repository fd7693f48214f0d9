// Drawing allocates nothing per primitive once warmed up: every operator
// new of the process is counted while the primitives run a second time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "canvas.h"
#include "fake_window_manager.h"
#include "kovaw_test/counting_new.hpp"
#include "ps_bridge.h"

namespace {

using kovaw_test::gAllocations;

// The coordinates depend on i alone, so a second run draws exactly the same and needs no buffer or
// glyph that the first did not.
void workload(HPS hps) {
  for (int i = 0; i < 20; ++i) {
    POINTL a{i, 2}, b{60 - i, 40};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
    POINTL corner{30 + i, 30};
    GpiBox(hps, DRO_OUTLINE, &corner, 6, 6);
    POINTL wc[4] = {{5, 5}, {20 + i, 20}, {5, 5}, {21 + i, 21}};
    GpiWCBitBlt(hps, 0, 4, wc, ROP_PATCOPY, BBO_OR);
    POINTL poly[] = {{50, 5}, {60, 30}, {10 + i, 45}, {5, 10}};
    // Starts at the last vertex, where the polyline also ends, so the figure closes itself.
    GpiMove(hps, &poly[3]);
    GpiBeginArea(hps, BA_NOBOUNDARY);
    GpiPolyLine(hps, 4, poly);
    GpiEndArea(hps);
    ARCPARAMS ap{20, 12, 0, 0};
    GpiSetArcParams(hps, &ap);
    POINTL centre{32, 24};
    // The multiplier 0x8000 is 0.5 in 16.16 fixed point, which halves the arc parameters 20 and 12
    // to radii of 10 and 6. The arc starts at 10 degrees and sweeps 200.
    GpiPartialArc(hps, &centre, 0x8000, 10 << 16, 200 << 16);
    POINTL at{3, 3};
    GpiCharStringAt(hps, &at, 6, "Warmed");
  }
}

}  // namespace

TEST(Allocation, NoneForPrimitivesOnceWarm) {
  testing_gfx::Canvas c(64, 48);
  GpiSetMix(c.ps, FM_XOR);
  workload(c.ps);  // warm-up: glyph cache, scratch buffers
  long before = gAllocations.load();
  workload(c.ps);
  EXPECT_EQ(gAllocations.load() - before, 0);
}

TEST(Allocation, NoneForWindowSpacesOnceTheClipIsCached) {
  fakewm::resetScreen(100, 80, 24);
  qn::gfx::Region visible(qn::gfx::Rect{0, 0, 64, 48});
  // The hole leaves a visible region of several rectangles, so the primitives are clipped against
  // more than one.
  visible.subtract(qn::gfx::Rect{10, 10, 20, 20});
  fakewm::setWindow(0x7001, fakewm::Window{5, 5, 64, 48, visible});
  HPS hps = qn::gfx::createWindowPS(0x7001, nullptr);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  workload(hps);
  // Read only after the first run, whose allocations are allowed.
  long before = gAllocations.load();
  workload(hps);
  EXPECT_EQ(gAllocations.load() - before, 0);
  qn::gfx::releaseWindowPS(hps);
}
