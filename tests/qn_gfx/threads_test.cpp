// Several threads drawing at once (the Java threads draw directly): the
// engine's lock keeps handle tables, glyph caches and the screen sane.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "canvas.h"
#include "engine_mutex.h"
#include "fake_window_manager.h"
#include "ps_bridge.h"

TEST(Threads, DrawingFromSeveralThreadsAtOnce) {
  fakewm::resetScreen(200, 100, 24);
  // Four windows of 50 columns stand side by side without overlap, so a pel's column tells which
  // window it belongs to.
  for (HWND h = 0x6001; h < 0x6005; ++h)
    fakewm::setWindow(h, fakewm::Window{int32_t(h - 0x6001) * 50, 0, 50, 100, qn::gfx::Region()});
  std::vector<std::thread> threads;
  // One int per thread: the elements are separate objects, so the threads may write them without a
  // lock. A vector<bool> would pack them into shared bits.
  std::vector<int> ok(4, 0);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([i, &ok] {
      HPS win = qn::gfx::createWindowPS(HWND(0x6001 + i), nullptr);
      testing_gfx::Canvas mem(40, 40);
      GpiCreateLogColorTable(win, 0, LCOLF_RGB, 0, 0, nullptr);
      // The factors 1 to 4 keep every channel below 256 (0x30 * 4 is 0xC0), so the four colours
      // stay distinct and a 24-bit screen holds them exactly.
      GpiSetColor(win, 0x102030 * (i + 1));
      for (int k = 0; k < 100; ++k) {
        // Alternating between the window and a private memory canvas mixes calls that share the
        // screen with calls that share only the engine's own state.
        for (HPS hps : {win, mem.ps}) {
          POINTL a{k % 40, 0}, b{40 - k % 40, 39};
          GpiMove(hps, &a);
          GpiLine(hps, &b);
          POINTL at{2, 10};
          GpiCharStringAt(hps, &at, 3, "abc");
          RECTL r{0, 0, 5 + k % 10, 5};
          HRGN rgn = GpiCreateRegion(hps, 1, &r);
          GpiSetClipRegion(hps, rgn, nullptr);
          POINTL c{30, 30};
          GpiBox(hps, DRO_OUTLINEFILL, &c, 4, 4);
          // The clip region is taken off before its handle is destroyed, so the space is not left
          // clipping to a dead region.
          GpiSetClipRegion(hps, 0, nullptr);
          GpiDestroyRegion(hps, rgn);
        }
      }
      ok[size_t(i)] = qn::gfx::releaseWindowPS(win) ? 1 : 0;
    });
  for (std::thread &t : threads) t.join();
  for (int v : ok) EXPECT_EQ(v, 1);
  // Each window drew only inside itself: its line colour is in its columns.
  qn::gfx::Surface *s = qn::wm::screenSurface();
  for (int i = 0; i < 4; ++i) {
    uint32_t colour = 0x102030u * uint32_t(i + 1);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        if (s->rgbAt(x, y) == colour) {
          ASSERT_EQ(x / 50, i) << x << "," << y;
        }
  }
  fakewm::resetScreen(64, 64, 24);
}

TEST(Threads, TheEngineLockIsRecursiveAndHeldByOneThreadAtATime) {
  qn::gfx::EngineMutex m;
  // A plain long on purpose: only the mutex keeps the increments apart, and a lost one would leave
  // the sum below 4 * 20000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&m, &counter] {
      for (int k = 0; k < 20000; ++k) {
        std::lock_guard outer(m);
        std::lock_guard inner(m);  // a call made while it is held
        ++counter;
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(counter, 80000);

  bool taken = true;
  m.lock();
  // Another thread has to try, since the holder's own attempt succeeds. The join comes before
  // taken is read.
  std::thread([&] { taken = m.try_lock(); }).join();
  EXPECT_FALSE(taken);
  EXPECT_TRUE(m.try_lock());  // its holder takes it again
  m.unlock();
  // Two unlocks match lock() and the successful try_lock(); after only one, the next thread would
  // still be refused.
  m.unlock();
  std::thread([&] {
    taken = m.try_lock();
    if (taken) m.unlock();
  }).join();
  EXPECT_TRUE(taken);
}
