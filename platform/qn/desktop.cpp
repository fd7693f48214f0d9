/*
 * Builds and resets the process's window-system state, tracks which windows need painting, and
 * tears windows and queues down. Settings from the environment pass through rebuild, which
 * replaces the tree, screen, classes, handle tables and system values together. Exposed areas
 * travel from a layout change down the tree into each window's invalid region and its queue's
 * paintPending set, while bare desktop is painted at once. Destruction releases the lock on its
 * way, so the code looks windows up again by handle after such a step.
 */
#include "desktop.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "builtin_classes.h"
#include "errors.h"
#include "ps_bridge.h"

namespace qn {

namespace {

// For "800x600" the first strtol stops at the x and the second must reach the terminator. The
// outputs are written only on success, so a malformed or out-of-range size leaves the caller's
// defaults in place.
bool parseScreen(const char *text, int32_t *w, int32_t *h) {
  char *end = nullptr;
  const long width = std::strtol(text, &end, 10);
  if (!end || (*end != 'x' && *end != 'X')) return false;
  const long height = std::strtol(end + 1, &end, 10);
  if (!end || *end != '\0' || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  *w = static_cast<int32_t>(width);
  *h = static_cast<int32_t>(height);
  return true;
}

// Trailing characters refuse the whole value, so "16bit" is not taken as 16, and out keeps its old
// value on failure.
bool parseNumber(const char *text, long lo, long hi, long *out) {
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

// Each variable is judged on its own: one that is unset or refused leaves just its own default
// standing.
config::DesktopConfig configFromEnvironment() {
  config::DesktopConfig cfg;
  long v = 0;
  if (const char *s = std::getenv("QN_SCREEN")) parseScreen(s, &cfg.width, &cfg.height);
  if (const char *s = std::getenv("QN_DEPTH");
      s && parseNumber(s, 8, 24, &v) && (v == 8 || v == 16 || v == 24)) {
    cfg.bitCount = static_cast<int>(v);
  }
  if (const char *s = std::getenv("QN_DBLCLKTIME"); s && parseNumber(s, 0, 60000, &v)) {
    cfg.doubleClickTime = static_cast<uint32_t>(v);
  }
  if (const char *s = std::getenv("QN_CODEPAGE");
      s && parseNumber(s, 0, 65535, &v) && (v == 850 || v == 437 || v == 1004)) {
    cfg.codePage = static_cast<uint32_t>(v);
  }
  if (const char *s = std::getenv("QN_QUEUE_SIZE"); s && parseNumber(s, 1, 1000000, &v)) {
    cfg.defaultQueueSize = static_cast<uint32_t>(v);
  }
  return cfg;
}

namespace {
std::atomic<Desktop *> builtDesktop{nullptr};
}  // namespace

Desktop &Desktop::current() {
  // Never destroyed: windows, queues and threads may outlive static
  // destruction at process exit.
  static Desktop *desktop = [] {
    auto *d = new Desktop;
    // Stored only once the constructor has finished. The release pairs with the acquire in
    // existing(), so another thread sees either null or a complete desktop.
    builtDesktop.store(d, std::memory_order_release);
    return d;
  }();
  return *desktop;
}

Desktop *Desktop::existing() { return builtDesktop.load(std::memory_order_acquire); }

// The tree's size here is a placeholder that rebuild replaces. A configuration that parsed can
// still fail, for instance when its surface cannot be created, and then the defaults are tried.
Desktop::Desktop() : tree(1024, 768) {
  Lock lk(mu);
  if (!rebuild(configFromEnvironment())) rebuild(config::DesktopConfig{});
}

bool Desktop::rebuild(const config::DesktopConfig &c) {
  // The checks and the surface creation, which can fail, come before the first assignment, so a
  // false return leaves the current desktop as it was.
  if (c.width <= 0 || c.height <= 0 || c.width > 16384 || c.height > 16384) return false;
  if (c.bitCount != 8 && c.bitCount != 16 && c.bitCount != 24) return false;
  if (c.codePage != 850 && c.codePage != 437 && c.codePage != 1004) return false;
  if (c.defaultQueueSize == 0) return false;
  std::unique_ptr<gfx::Surface> surface = gfx::Surface::create(c.width, c.height, c.bitCount);
  if (!surface) return false;

  // The new tree must end above the old generation, or a generation remembered from before the
  // reset could match the new tree. With an old value of 7, bump runs until the new one exceeds 7.
  const uint64_t generation = tree.generation();
  cfg = c;
  tree = WindowTree(c.width, c.height);
  while (tree.generation() <= generation) tree.bump();
  tree.desktop().proc = WinDefWindowProc;
  tree.objectRoot().proc = WinDefWindowProc;
  // Computed while the surface is still ours: the next line moves it into the screen.
  const uint32_t background = surface->pixelFromRgb(cfg.desktopColor);
  screen.replace(std::move(surface), background);

  classes.clear();
  for (const WindowClass &wc : builtinClasses()) classes[wc.name] = std::make_unique<WindowClass>(wc);
  anchorBlocks.clear();
  anchorOfThread.clear();
  queues.clear();
  // These are raw pointers to queues owned by the table just cleared, so the two must be emptied
  // together.
  queueOfThread.clear();
  input = InputState{};
  // Needs the new cfg, whose size it clamps to, and the fresh InputState, which would otherwise
  // overwrite the position.
  setPointerPos(c.width / 2, c.height / 2);
  accelTables.clear();
  pointers.clear();
  enumerations.clear();

  // System values not assigned below read as 0.
  sysValues.assign(SV_CSYSVALUES, 0);
  sysValues[SV_CXSCREEN] = c.width;
  sysValues[SV_CYSCREEN] = c.height;
  sysValues[SV_DBLCLKTIME] = static_cast<LONG>(c.doubleClickTime);
  sysValues[SV_CXDBLCLK] = 4;
  sysValues[SV_CYDBLCLK] = 4;
  sysValues[SV_CXBORDER] = 1;
  sysValues[SV_CYBORDER] = 1;
  sysValues[SV_CXSIZEBORDER] = 4;
  sysValues[SV_CYSIZEBORDER] = 4;
  sysValues[SV_CXDLGFRAME] = 3;
  sysValues[SV_CYDLGFRAME] = 3;
  sysValues[SV_CYTITLEBAR] = 20;
  sysValues[SV_CYMENU] = 20;
  sysValues[SV_CXVSCROLL] = 16;
  sysValues[SV_CYHSCROLL] = 16;
  sysValues[SV_CXPOINTER] = 32;
  sysValues[SV_CYPOINTER] = 32;
  sysValues[SV_CXICON] = 32;
  sysValues[SV_CYICON] = 32;
  sysValues[SV_CMOUSEBUTTONS] = 3;
  sysValues[SV_CURSORRATE] = 500;
  sysValues[SV_MOUSEPRESENT] = 1;
  sysValues[SV_CXMINMAXBUTTON] = 20;
  sysValues[SV_CYMINMAXBUTTON] = 20;

  systemAccel = makeSystemAccelTable();
  makeSystemPointers();
  setPointerShape(systemPointers.size() > SPTR_ARROW ? systemPointers[SPTR_ARROW] : 0);
  return true;
}

MessageQueue *Desktop::queueOfCurrentThread() {
  auto it = queueOfThread.find(std::this_thread::get_id());
  return it == queueOfThread.end() ? nullptr : it->second;
}

Window *Desktop::window(HWND hwnd) {
  Window *w = (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) ? nullptr : tree.find(hwnd);
  if (!w) setLastError(QNERR_INVALID_HWND);
  return w;
}

Window *Desktop::windowOrRoot(HWND hwnd) {
  Window *w = tree.find(hwnd);
  if (!w) setLastError(QNERR_INVALID_HWND);
  return w;
}

// A window without a queue belongs to no thread, so destroyWindow refuses it.
bool Desktop::ownedByCurrentThread(const Window &w) const {
  return w.queue && w.queue->thread == std::this_thread::get_id();
}

void Desktop::wakeAllQueues() {
  queues.forEach([this](HMQ, MessageQueue &q) { wake(q); });
}

// ---- painting state ------------------------------------------------------

void Desktop::setInvalid(Window &w, gfx::Region region) {
  w.invalid = std::move(region);
  if (!w.queue) return;
  // paintPending holds exactly those windows of the queue whose region set here is not empty. Only
  // a growing need for paint wakes the thread; emptying the region does not.
  if (w.invalid.isEmpty()) {
    w.queue->paintPending.erase(w.hwnd);
  } else {
    w.queue->paintPending.insert(w.hwnd);
    wake(*w.queue);
  }
}

void Desktop::invalidate(Window &w, const gfx::Region &region, IncludeChildren children) {
  if (region.isEmpty() || !tree.isOnScreen(w)) return;
  // The region arrives in window coordinates but drawRegion is in screen coordinates, so it is
  // shifted by the window's origin, clipped, and shifted back before joining w.invalid.
  const POINTL origin = tree.rootOrigin(w);
  gfx::Region mine = region;
  mine.offset(origin.x, origin.y);
  mine.intersect(tree.drawRegion(w));
  if (&w == &tree.desktop()) {
    paintDesktop(mine);
  } else if (!mine.isEmpty()) {
    mine.offset(-origin.x, -origin.y);
    gfx::Region total = w.invalid;
    total.unite(mine);
    setInvalid(w, std::move(total));
  }
  // A parent that does not clip its children draws over them, so they need repainting even with
  // IncludeChildren::No.
  if (children == IncludeChildren::No && w.clipsChildren()) return;
  const std::vector<Window *> kids = w.children;
  for (Window *child : kids) {
    if (!child->shownFlag()) continue;
    // Cut from the region as passed in, not from the clipped one. For a child at x 10 to 60, a
    // region from 0 to 30 leaves 10 to 30, which is 0 to 20 in the child's own coordinates.
    gfx::Region part = region;
    part.intersect(gfx::Rect{child->x, child->y, child->x + child->cx, child->y + child->cy});
    if (part.isEmpty()) continue;
    part.offset(-child->x, -child->y);
    invalidate(*child, part, children);
  }
}

void Desktop::afterLayoutChange(Window &w, const gfx::Region &before, Repaint repaint) {
  const gfx::Region after = coveredArea(w);
  // A window moved from x 0..100 to 30..130 exposes 0..30, which goes to the parent, and uncovers
  // 100..130, which is its own to repaint unless Repaint::Whole redraws everything.
  gfx::Region exposed = before;
  exposed.subtract(after);
  if (!exposed.isEmpty() && w.parent) {
    const POINTL origin = tree.rootOrigin(*w.parent);
    exposed.offset(-origin.x, -origin.y);
    invalidate(*w.parent, exposed, IncludeChildren::Yes);
  }
  if (after.isEmpty()) return;
  if (repaint == Repaint::Whole) {
    invalidateAll(w);
    return;
  }
  gfx::Region uncovered = after;
  uncovered.subtract(before);
  if (uncovered.isEmpty()) return;
  const POINTL origin = tree.rootOrigin(w);
  uncovered.offset(-origin.x, -origin.y);
  invalidate(w, uncovered, IncludeChildren::Yes);
}

void Desktop::paintDesktop(const gfx::Region &area) {
  gfx::Surface *s = screen.surface();
  if (area.isEmpty() || !s) return;
  std::lock_guard screenLock(screen.mutex());
  const uint32_t pixel = s->pixelFromRgb(cfg.desktopColor);
  for (const gfx::Rect &r : area.rectangles()) {
    s->fillRect(r, pixel);
    screen.damaged(r);
  }
}

void Desktop::setPointerPos(LONG x, LONG y) {
  // On a screen 1024 wide, x ends up between 0 and 1023. Observers hear nothing when the clamped
  // position is unchanged.
  const POINTL p{std::clamp<LONG>(x, 0, cfg.width - 1), std::clamp<LONG>(y, 0, cfg.height - 1)};
  if (p.x == input.pointer.x && p.y == input.pointer.y) return;
  input.pointer = p;
  screen.pointerChanged();
}

void Desktop::setPointerShape(HPOINTER hptr) {
  if (hptr == input.pointerShape) return;
  input.pointerShape = hptr;
  screen.pointerChanged();
}

// ---- destruction -----------------------------------------------------------

static void collectPostOrder(Window &w, std::vector<HWND> *out) {
  // Children come before their parent, and handles are collected instead of pointers because a
  // window may vanish before its turn.
  for (Window *child : w.children) collectPostOrder(*child, out);
  out->push_back(w.hwnd);
}

bool Desktop::destroyWindow(Lock &lk, HWND hwnd) {
  Window *w = window(hwnd);
  if (!w) return false;
  if (!ownedByCurrentThread(*w)) {
    setLastError(QNERR_WRONG_THREAD);
    return false;
  }
  // A nested call from a WM_DESTROY handler ends here with success instead of starting the
  // destruction a second time.
  if (w->destroying) return true;
  tree.forEachInSubtree(*w, [](Window &x) { x.destroying = true; });

  forgetInputWindow(lk, *w);
  // forgetInputWindow takes the lock and may release it, so the old pointer is not reused.
  w = tree.find(hwnd);
  if (!w) return true;

  // Off the screen first, so the windows below repaint what it covered.
  const gfx::Region before = coveredArea(*w);
  w->style &= ~WS_VISIBLE;
  tree.bump();
  afterLayoutChange(*w, before, Repaint::Uncovered);

  std::vector<HWND> order;
  collectPostOrder(*w, &order);
  for (HWND h : order) {
    if (!tree.find(h)) continue;
    send(lk, h, WM_DESTROY, nullptr, nullptr);
    // The procedure ran with the lock released, so the window is looked up again and skipped if it
    // has gone.
    Window *x = tree.find(h);
    if (!x) continue;
    // Children made during WM_DESTROY go with it, unannounced.
    while (!x->children.empty()) {
      std::vector<HWND> late;
      collectPostOrder(*x->children.front(), &late);
      for (HWND l : late) {
        if (Window *lw = tree.find(l)) {
          if (lw->queue) {
            lw->queue->paintPending.erase(l);
            auto &t = lw->queue->timers;
            t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &tm) { return tm.hwnd == l; }),
                    t.end());
          }
          tree.remove(*lw);
        }
      }
    }
    if (x->queue) {
      x->queue->paintPending.erase(h);
      auto &t = x->queue->timers;
      t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &tm) { return tm.hwnd == h; }), t.end());
    }
    // Owner links are plain handles, so both trees are searched and no window keeps naming the
    // destroyed one as its owner.
    tree.forEachInSubtree(tree.desktop(), [&](Window &o) {
      if (o.owner == h) o.owner = 0;
    });
    tree.forEachInSubtree(tree.objectRoot(), [&](Window &o) {
      if (o.owner == h) o.owner = 0;
    });
    if (input.focus == h) input.focus = 0;
    if (input.active == h) input.active = 0;
    if (input.capture == h) input.capture = 0;
    tree.remove(*x);
    // The engine's lock comes before ours: tell it with ours released.
    lk.unlock();
    gfx::windowDestroyed(h);
    lk.lock();
  }
  return true;
}

void Desktop::destroyWindowsOf(Lock &lk, MessageQueue &q) {
  for (;;) {
    // The windows of q whose parent is not q's: destroying them takes the rest.
    HWND next = 0;
    auto pick = [&](Window &x) {
      if (next || x.queue != &q || x.destroying) return;
      // A child whose parent is also q's goes with that parent, so only the tops of q's subtrees
      // are picked. The search restarts after each destruction because the tree has changed.
      if (!x.parent || x.parent->queue != &q) next = x.hwnd;
    };
    tree.forEachInSubtree(tree.desktop(), pick);
    if (!next) tree.forEachInSubtree(tree.objectRoot(), pick);
    if (!next) return;
    // Fails when the caller is not the owning thread. Without the mark, the loop would pick the
    // same window forever.
    if (!destroyWindow(lk, next)) {
      if (Window *x = tree.find(next)) x->destroying = true;  // never pick it again
    }
  }
}

void Desktop::destroyQueue(Lock &lk, MessageQueue &q) {
  destroyWindowsOf(lk, q);
  // Whatever is left (windows that could not be destroyed) loses its queue.
  auto orphan = [&](Window &x) {
    if (x.queue == &q) x.queue = nullptr;
  };
  tree.forEachInSubtree(tree.desktop(), orphan);
  tree.forEachInSubtree(tree.objectRoot(), orphan);
  // Senders still waiting are released with delivered false, so they do not wait for a thread that
  // will no longer answer.
  for (SendRecord *s : q.sends) {
    s->done = true;
    s->delivered = false;
    s->wake->notify_all();
  }
  q.sends.clear();
  if (input.inFlight == &q) input.inFlight = nullptr;
  if (AnchorBlock *ab = anchorBlocks.get(q.hab)) ab->hmq = 0;
  // q.thread and q.hmq are read before the queue leaves its table; q must not be touched after the
  // removal.
  queueOfThread.erase(q.thread);
  queues.remove(q.hmq);
  wakeAllQueues();
  idleChanged.notify_all();
}

}  // namespace qn
