/*
 * Runs frame tests against a scripted desktop and keeps a journal of the messages their windows
 * receive. clientProc and watchedFrameProc copy a message into the journal before acting on it,
 * and tests later look entries up by window and message. Clients record from their creation,
 * frames only once watchFrame has subclassed them. Journal and table of watched frames can be
 * reached from the test thread and the window thread, so each has its own mutex.
 */
#include "qn_support.hpp"

#include <map>

namespace frametest {

namespace {

Received received(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Received r{hwnd, msg, mp1, mp2, SWP{}};
  // mp1 points at the sender's SWP, so the structure is copied now; the journal is read after the
  // message has returned.
  if ((msg == WM_WINDOWPOSCHANGED || msg == WM_MINMAXFRAME) && mp1)
    r.swp = *static_cast<const SWP *>(PVOIDFROMMP(mp1));
  return r;
}

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Journal::instance().add(received(hwnd, msg, mp1, mp2));
  // The test client keeps its window when asked to close.
  if (msg == WM_CLOSE) return nullptr;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

struct Watched {
  PFNWP previous = nullptr;
  Tracking tracking = Tracking::AsTheFrameSays;
};
std::mutex watchedMutex;
std::map<HWND, Watched> watched;

MRESULT watchedFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Watched w;
  {
    // The entry is copied and the lock released before the previous procedure runs, because that
    // procedure can send this frame more messages and std::mutex is not recursive.
    std::lock_guard lk(watchedMutex);
    w = watched.at(hwnd);
  }
  // Recorded before the frame's own procedure: WM_MINMAXFRAME as asked.
  Journal::instance().add(received(hwnd, msg, mp1, mp2));
  const MRESULT result = w.previous(hwnd, msg, mp1, mp2);
  // Runs after the frame has filled in its own limits, so equal minimum and maximum sizes replace
  // them.
  if (msg == WM_QUERYTRACKINFO && w.tracking == Tracking::FixedSize) {
    auto *ti = static_cast<TRACKINFO *>(PVOIDFROMMP(mp2));
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    ti->ptlMinTrackSize = ti->ptlMaxTrackSize = POINTL{swp.cx, swp.cy};
  }
  if (msg == WM_DESTROY) {
    std::lock_guard lk(watchedMutex);
    watched.erase(hwnd);
  }
  return result;
}

}  // namespace

Journal &Journal::instance() {
  static Journal journal;
  return journal;
}

void Journal::add(const Received &r) {
  std::lock_guard lk(mu_);
  entries_.push_back(r);
}

void Journal::clear() {
  std::lock_guard lk(mu_);
  entries_.clear();
}

std::vector<Received> Journal::of(HWND hwnd, ULONG msg) {
  std::lock_guard lk(mu_);
  std::vector<Received> out;
  for (const auto &r : entries_)
    if (r.msg == msg && r.hwnd == hwnd) out.push_back(r);
  return out;
}

UiThread::UiThread() : thread_([](HAB hab) { WinRegisterClass(hab, kClientClass, clientProc, 0, 4); }) {}

void watchFrame(HWND frame, Tracking tracking) {
  // Held across the subclassing, so a message arriving on another thread waits until previous is
  // stored. Call this once per frame, or previous would become watchedFrameProc itself.
  std::lock_guard lk(watchedMutex);
  Watched &w = watched[frame];
  w.tracking = tracking;
  w.previous = WinSubclassWindow(frame, watchedFrameProc);
}

void FrameQnTest::SetUp() {
  qn::config::DesktopConfig cfg;
  cfg.width = 1024;
  cfg.height = 768;
  cfg.bitCount = 24;
  cfg.doubleClickTime = 500;
  ASSERT_TRUE(qn::config::reset_desktop(cfg));
  qn::clock::set_manual(1000);
  Journal::instance().clear();
  (void)WinGetLastError(0);
  // Started last, once the desktop and the manual clock are in place.
  ui = std::make_unique<UiThread>();
}

void FrameQnTest::TearDown() {
  ui.reset();
  qn::clock::set_real();
}

HWND FrameQnTest::frame(ULONG fcf, LONG x, LONG y, LONG cx, LONG cy, HWND owner, Show show,
                        const char *title) {
  const HWND made = ui->run([&] {
    ULONG flags = fcf;
    HWND client = 0;
    const HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, title, 0, 0, 1, &client);
    if (!f) return f;
    if (owner) WinSetOwner(f, owner);
    // Sized while still hidden, so showing and activation already see the requested rectangle.
    WinSetWindowPos(f, 0, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
    if (show == Show::Yes) {
      WinShowWindow(f, TRUE);
      WinSetActiveWindow(HWND_DESKTOP, f);
    }
    return f;
  });
  idle();
  return made;
}

SWP FrameQnTest::positionOf(HWND hwnd) const {
  SWP swp{};
  EXPECT_TRUE(WinQueryWindowPos(hwnd, &swp));
  return swp;
}

qn::frame::Layout FrameQnTest::layoutOf(HWND frame) const {
  qn::frame::Layout l;
  EXPECT_TRUE(qn::frame::layoutOf(frame, &l));
  return l;
}

POINTL FrameQnTest::centreOf(HWND frame, const RECTL &r) const {
  return screenOf(frame, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
}

}  // namespace frametest
