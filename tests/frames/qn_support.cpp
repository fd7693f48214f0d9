#include "qn_support.hpp"

#include <map>

namespace frametest {

namespace {

constexpr ULONG kRunTask = WM_USER + 1;

MRESULT taskProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kRunTask) {
    (*static_cast<std::function<void()> *>(PVOIDFROMMP(mp1)))();
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

Received received(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Received r{hwnd, msg, mp1, mp2, SWP{}};
  if ((msg == WM_WINDOWPOSCHANGED || msg == WM_MINMAXFRAME) && mp1) r.swp = *static_cast<const SWP *>(PVOIDFROMMP(mp1));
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
    std::lock_guard lk(watchedMutex);
    w = watched.at(hwnd);
  }
  // Recorded before the frame's own procedure: WM_MINMAXFRAME as asked.
  Journal::instance().add(received(hwnd, msg, mp1, mp2));
  const MRESULT result = w.previous(hwnd, msg, mp1, mp2);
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

UiThread::UiThread() {
  thread_ = std::thread([this] { loop(); });
  std::unique_lock lk(mu_);
  ready_.wait(lk, [&] { return started_; });
}

UiThread::~UiThread() {
  WinPostQueueMsg(hmq_, WM_QUIT, nullptr, nullptr);
  thread_.join();
}

void UiThread::loop() {
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "frametest.Task", taskProc, 0, 0);
  WinRegisterClass(hab, kClientClass, clientProc, 0, 4);
  const HWND task = WinCreateWindow(HWND_OBJECT, "frametest.Task", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr,
                                    nullptr);
  {
    std::lock_guard lk(mu_);
    hmq_ = hmq;
    task_ = task;
    started_ = true;
  }
  ready_.notify_all();
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
}

void UiThread::runTask(std::function<void()> &task) { WinSendMsg(task_, kRunTask, &task, nullptr); }

void watchFrame(HWND frame, Tracking tracking) {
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
  ui = std::make_unique<UiThread>();
}

void FrameQnTest::TearDown() {
  ui.reset();
  qn::clock::set_real();
}

HWND FrameQnTest::frame(ULONG fcf, LONG x, LONG y, LONG cx, LONG cy, HWND owner, Show show, const char *title) {
  const HWND made = ui->run([&] {
    ULONG flags = fcf;
    HWND client = 0;
    const HWND f = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, title, 0, 0, 1, &client);
    if (!f) return f;
    if (owner) WinSetOwner(f, owner);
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

POINTL FrameQnTest::screenOf(HWND hwnd, POINTL p) const {
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return p;
}

POINTL FrameQnTest::centreOf(HWND frame, const RECTL &r) const {
  return screenOf(frame, POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2});
}

void FrameQnTest::idle() const { EXPECT_TRUE(qn::test::wait_all_idle()) << "the queues did not become idle"; }

void FrameQnTest::moveTo(POINTL screen) const {
  qn::input::mouse_move(screen.x, screen.y);
  idle();
}

void FrameQnTest::press(int button) const {
  qn::input::button_down(button);
  idle();
}

void FrameQnTest::release(int button) const {
  qn::input::button_up(button);
  idle();
}

void FrameQnTest::click(int button) const {
  press(button);
  release(button);
}

void FrameQnTest::drag(POINTL from, POINTL to) const {
  moveTo(from);
  press();
  moveTo(POINTL{(from.x + to.x) / 2, (from.y + to.y) / 2});
  moveTo(to);
  release();
}

void FrameQnTest::pause() const { qn::clock::advance(1000); }

}  // namespace frametest
