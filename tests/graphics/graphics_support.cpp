/*
 * Builds a Java canvas inside a host window of its own and reads what was drawn on it back from
 * the screen, pel by pel. Window work is sent as a message to the object window, whose procedure
 * is hooked on first use, and the caller blocks until the server thread has run it. A TestCanvas
 * needs the toolkit up first, then makes the host window with its record and peer, and last the
 * Canvas, whose peer comes from addNotify. Java's downward y becomes the window system's upward y
 * in pixel alone, on which picture, boundsOf and countOf rest.
 */
#include "graphics_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "qn/qn_test.h"
#include "velk/awt/oryn/MToolkit.hpp"
#include "velk/awt/oryn/OrynGraphics.hpp"
#include "velk/awt_misc.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

namespace graphics_test {

namespace {

constexpr ULONG kRunMessage = WM_USER + 700;  // outside the request ids
constexpr const char *kHostClass = "graphicsTestHost";
PFNWP objectProc = nullptr;
std::mutex objectProcMutex;

// mp1 is the address of a std::function owned by the poster. Nothing is copied, so the function
// must outlive the dispatch.
MRESULT objectHook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == kRunMessage) {
    (*static_cast<const std::function<void()> *>(mp1))();
    return nullptr;
  }
  return objectProc(hwnd, msg, mp1, mp2);
}

}  // namespace

HObject *toolkitUp() {
  if (HObject *tk = velk::awt::oryn::toolkit(); tk != nullptr) return tk;
  vm::construct(velk::awt::oryn::kMToolkitClass, "()V");
  // A failed start is reported as the null returned below, not as an exception left pending for
  // the caller's next Java call.
  if (vm::exception_pending()) vm::clear_exception();
  return velk::awt::oryn::toolkit();
}

void runOnServerThread(const std::function<void()> &fn) {
  {
    std::lock_guard lock(objectProcMutex);
    // Hooked once only: a second subclassing would return objectHook itself as the old procedure,
    // and it would then call itself without end.
    if (objectProc == nullptr) objectProc = WinSubclassWindow(WServer->hwndObject, objectHook);
    ASSERT_NE(objectProc, nullptr);
  }
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  const std::function<void()> call = [&] {
    fn();
    // Notifying with the lock held keeps the waiter from leaving, and destroying cv, before
    // notify_all has returned.
    std::lock_guard lock(m);
    done = true;
    cv.notify_all();
  };
  ASSERT_TRUE(WinPostMsg(WServer->hwndObject, kRunMessage, MPFROMP(&call), nullptr));
  std::unique_lock lock(m);
  // The predicate covers an fn that finished before the wait began. A failed ASSERT leaves only
  // this function, so the caller carries on.
  ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
}

void runOnJavaThread(const std::function<void()> &body) {
  vm::Thread t = vm::Thread::start("graphics-test", body);
  ASSERT_TRUE(t.wait_until_finished(std::chrono::seconds(30)));
}

void settle() { ASSERT_TRUE(qn::test::wait_idle(WServer->hmq)); }

HObject *newColor(uint32_t rgb) { return vm::construct("java/awt/Color", "(I)V", static_cast<int32_t>(rgb)); }

HObject *newFont(const char *name, int style, int size) {
  return vm::construct("java/awt/Font", "(Ljava/lang/String;II)V", vm::make_string(name), style, size);
}

HObject *newIntArray(const std::vector<int32_t> &values) { return vm::make_int_array(values); }

HObject *newCharArray(const std::u16string &chars) {
  HObject *a = vm::new_array(T_CHAR, static_cast<int>(chars.size()));
  auto elements = vm::char_elements(a);
  for (size_t i = 0; i < chars.size(); ++i) elements[i] = chars[i];
  return a;
}

HObject *newByteArray(const std::string &bytes) {
  // Bytes above 0x7F turn negative but keep their bits, as Java bytes do: 0xE9 becomes -23.
  std::vector<int8_t> b(bytes.begin(), bytes.end());
  return vm::make_byte_array(b);
}

std::string takeException() {
  auto e = vm::pending_exception();
  if (!e) return "";
  vm::clear_exception();
  return e->class_name;
}

TestCanvas::TestCanvas(int32_t width, int32_t height) : width_(width), height_(height) {
  // gtest's fatal assertions cannot be used in a constructor, so failures here are recorded and
  // construction goes on.
  EXPECT_NE(toolkitUp(), nullptr);
  auto *record = new ComponentData{};
  hostRecord_ = record;
  runOnServerThread([&] {
    static bool registered = false;
    if (!registered) registered = WinRegisterClass(WServer->hab, kHostClass, WinDefWindowProc, 0, 4);
    // The 20 extra pels leave a border of 10 on each side of the canvas, which is placed at (10,
    // 10) below.
    host_ = WinCreateWindow(HWND_DESKTOP, kHostClass, "", WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width + 20,
                            height + 20, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    record->objectType = OBJTYPE_CANVAS;
    record->hwnd = host_;
    WinSetWindowPtr(host_, 0, record);
  });
  EXPECT_NE(host_, NULLHANDLE);
  hostComponent_ = vm::construct("java/awt/Component", "()V");
  HObject *hostPeer =
      vm::construct("velk/awt/oryn/MComponentPeer", "(Ljava/awt/Component;)V", hostComponent_);
  vm::set_ptr(hostPeer, "pData", record);
  vm::set_ref(hostComponent_, "peer", hostPeer);

  canvas_ = vm::construct("java/awt/Canvas", "()V");
  vm::set_ref(canvas_, "parent", hostComponent_);
  vm::set_int(canvas_, "x", 10);
  vm::set_int(canvas_, "y", 10);
  vm::set_int(canvas_, "width", width);
  vm::set_int(canvas_, "height", height);
  vm::call(canvas_, "addNotify", "()V");
  EXPECT_EQ(takeException(), "");
  // The peer exists only after addNotify, and hwnd() reads peer_, so this comes before the check.
  peer_ = vm::get_ref(canvas_, "peer");
  EXPECT_NE(hwnd(), NULLHANDLE);
  settle();
}

TestCanvas::~TestCanvas() {
  vm::call(canvas_, "removeNotify", "()V");
  takeException();
  // The host window goes after the canvas and before the record, because its window pointer refers
  // to the record.
  runOnServerThread([&] { WinDestroyWindow(host_); });
  delete static_cast<ComponentData *>(hostRecord_);
  settle();
}

HWND TestCanvas::hwnd() const {
  if (peer_ == nullptr) return NULLHANDLE;
  auto *cd = static_cast<ComponentData *>(vm::get_ptr(peer_, "pData"));
  return cd != nullptr ? cd->hwnd : NULLHANDLE;
}

HObject *TestCanvas::graphics() const { return velk::awt::oryn::graphicsForPeer(peer_); }

uint32_t TestCanvas::pixel(int32_t x, int32_t y) const {
  POINTL origin{0, 0};
  WinMapWindowPoints(hwnd(), HWND_DESKTOP, &origin, 1);
  // Window y counts up from the bottom row: in a canvas 80 high, Java row 0 is window row 79.
  return qn::test::screen_pixel(origin.x + x, origin.y + height_ - 1 - y);
}

std::vector<std::string> TestCanvas::picture(int32_t x0, int32_t y0, int32_t w, int32_t h,
                                             uint32_t rgb) const {
  std::vector<std::string> rows;
  for (int32_t y = y0; y < y0 + h; ++y) {
    std::string row;
    for (int32_t x = x0; x < x0 + w; ++x) row += pixel(x, y) == rgb ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::optional<std::vector<int32_t>> TestCanvas::boundsOf(uint32_t rgb) const {
  // The limits start inverted, so the first match sets all four, and x1 still at -1 means no
  // match. Both ends are inclusive, hence the + 1 below: a lone pel at (9, 4) gives {9, 4, 1, 1}.
  int32_t x0 = width_, y0 = height_, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      if (pixel(x, y) == rgb) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::nullopt;
  return std::vector<int32_t>{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

size_t TestCanvas::countOf(uint32_t rgb) const {
  size_t n = 0;
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) n += pixel(x, y) == rgb ? 1 : 0;
  return n;
}

void TestCanvas::clear() const {
  // A graphics of its own leaves the colour of one that a test is holding unchanged.
  HObject *g = graphics();
  vm::call(g, "setColor", "(Ljava/awt/Color;)V", newColor(kBackground));
  vm::call(g, "fillRect", "(IIII)V", 0, 0, width_, height_);
  vm::call(g, "dispose", "()V");
}

}  // namespace graphics_test
