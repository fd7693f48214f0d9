// Device input: random sequences of mouse and key events against a live
// desktop with a frame (a canvas inside, a menu bar with two pull-downs), a
// loose canvas and a panel of controls (a button, a check box, a list, an
// entry field, a scroll bar). The sequence also destroys windows in the
// middle of it (a control, the frame's canvas, the menu bar or one of its
// menus, possibly open, the whole frame) and makes them again. After each
// step, once the system is idle, the window system's invariants must hold:
// the focus on one live, shown window or on none; no capture once every
// button is up (but a canvas's while the pointer is over it, which it holds
// to see the pointer leave, and a menu's in menu mode), once the pointer
// has moved since the windows under it changed; no message
// delivered to a window after its WM_DESTROY (a delivery watch of the
// window system sees every message a procedure gets); and the system still
// answering.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "facade/awt.hpp"
#include "kovai/vm.hpp"
#include "qn/qn.h"
#include "qn/qn_test.h"

namespace {

void fail(const char *what) {
  std::fprintf(stderr, "device input: %s\n", what);
  std::abort();
}

// Windows that have had their WM_DESTROY, and the first message that
// reached one of them afterwards.
struct Graveyard {
  std::mutex mutex;
  std::unordered_set<HWND> gone;
  HWND lateWindow = NULLHANDLE;
  ULONG lateMessage = 0;
};
Graveyard graveyard;

void watchDelivery(HWND hwnd, ULONG msg) {
  std::lock_guard lock(graveyard.mutex);
  if (msg == WM_CREATE) {
    graveyard.gone.erase(hwnd);  // a handle used again for a new window
    return;
  }
  if (graveyard.gone.count(hwnd) != 0 && graveyard.lateWindow == NULLHANDLE) {
    graveyard.lateWindow = hwnd;
    graveyard.lateMessage = msg;
  }
  if (msg == WM_DESTROY) graveyard.gone.insert(hwnd);
}

bool isGone(HWND hwnd) {
  std::lock_guard lock(graveyard.mutex);
  return graveyard.gone.count(hwnd) != 0;
}

// What the sequences act on; each part can be destroyed and made again.
struct Scene {
  awt::Desktop desktop;
  awt::Canvas loose;
  awt::Panel controls;
  std::unique_ptr<awt::Frame> frame;
  std::unique_ptr<awt::Canvas> inside;
  std::unique_ptr<awt::MenuBar> bar;
  std::unique_ptr<awt::Menu> file, edit;
  std::unique_ptr<awt::Button> button;
  std::unique_ptr<awt::List> list;
  awt::Checkbox box{"box"};
  awt::TextField field{"text"};
  awt::Scrollbar scroll{awt::Orientation::Vertical, 10, 10, 0, 100};
  bool frameShown = false, insideShown = false, barShown = false, editShown = false;
  bool buttonShown = false, listShown = false;

  void makeFrame() {
    frame = std::make_unique<awt::Frame>("Fuzz");
    frame->reshape({100, 80, 300, 220});
    insideShown = barShown = editShown = false;
    makeInside();
    makeBar();
    (void)frame->show();
    frameShown = true;
  }
  void makeInside() {
    inside = std::make_unique<awt::Canvas>();
    inside->on_paint([](awt::Graphics &g) { g.fill_rect({0, 0, 20, 20}); });
    frame->add(*inside, awt::Border::Center);
    frame->validate();
    insideShown = true;
  }
  void makeBar() {
    bar = std::make_unique<awt::MenuBar>();
    file = std::make_unique<awt::Menu>("File");
    for (const char *label : {"Open", "Save", "Quit"}) (void)file->add(awt::MenuItem(label));
    (void)bar->add(*file);
    makeEdit();
    frame->set_menu_bar(bar.get());
    barShown = true;
  }
  void makeEdit() {
    edit = std::make_unique<awt::Menu>("Edit");
    (void)edit->add(awt::MenuItem("Cut"));
    (void)edit->add(awt::CheckboxMenuItem("Wrap"));
    (void)bar->add(*edit);
    editShown = true;
  }
  void makeButton() {
    button = std::make_unique<awt::Button>("Press");
    controls.add(*button);
    button->reshape({10, 10, 100, 30});
    buttonShown = true;
  }
  void makeList() {
    list = std::make_unique<awt::List>(4);
    for (const char *item : {"one", "two", "three", "four", "five", "six"}) list->add(item);
    controls.add(*list);
    list->reshape({10, 50, 120, 80});
    listShown = true;
  }

  // Destroys one part, chosen by which.
  void destroy(uint8_t which) {
    switch (which % 6) {
      case 0:
        if (buttonShown) controls.remove(*button);
        buttonShown = false;
        break;
      case 1:
        if (listShown) controls.remove(*list);
        listShown = false;
        break;
      case 2:
        if (frameShown && insideShown) frame->remove(*inside);
        insideShown = false;
        break;
      case 3:
        if (frameShown && barShown) frame->set_menu_bar(nullptr);
        barShown = false;
        break;
      case 4:
        if (frameShown && barShown && editShown) bar->remove(*edit);
        editShown = false;
        break;
      default:
        if (frameShown) frame->dispose();
        frameShown = false;
        break;
    }
  }
  // Makes whatever is missing again.
  void restore() {
    if (!buttonShown) makeButton();
    if (!listShown) makeList();
    if (!frameShown) {
      makeFrame();
      return;
    }
    if (!insideShown) makeInside();
    if (!barShown) {
      makeBar();
    } else if (!editShown) {
      makeEdit();
    }
  }
};

Scene *scene = nullptr;

bool isMenu(HWND hwnd) {
  char name[32] = {};
  return WinQueryClassName(hwnd, sizeof name, name) > 0 && std::string_view(name) == WC_MENU;
}

void checkInvariants(const bool down[4]) {
  if (!awt::Toolkit::sync()) fail("the system did not become idle");
  {
    std::lock_guard lock(graveyard.mutex);
    if (graveyard.lateWindow != NULLHANDLE) {
      std::fprintf(stderr, "device input: message %#lx reached window %#lx after its WM_DESTROY\n",
                   static_cast<unsigned long>(graveyard.lateMessage),
                   static_cast<unsigned long>(graveyard.lateWindow));
      std::abort();
    }
  }
  if (!down[1] && !down[2] && !down[3]) {
    // A canvas holds the pointer while it is over it, to see it leave, and a
    // menu bar or pull-down while menu mode lasts (F10 starts it without a
    // button); any other capture must have ended with the buttons. A window
    // made or moved under a pointer that stays still is only noticed when
    // the pointer moves: it is moved in place once before the verdict.
    auto strayCapture = []() -> HWND {
      const HWND held = WinQueryCapture(HWND_DESKTOP);
      if (held == NULLHANDLE || isMenu(held)) return NULLHANDLE;
      POINTL at{};
      if (!WinQueryPointerPos(HWND_DESKTOP, &at)) fail("no pointer position");
      return WinWindowFromPoint(HWND_DESKTOP, &at, TRUE) != held ? held : NULLHANDLE;
    };
    if (strayCapture() != NULLHANDLE) {
      POINTL at{};
      if (!WinQueryPointerPos(HWND_DESKTOP, &at)) fail("no pointer position");
      qn::input::mouse_move(at.x, at.y);
      if (!awt::Toolkit::sync()) fail("the system did not become idle");
      if (const HWND held = strayCapture(); held != NULLHANDLE) {
        POINTL now{};
        WinQueryPointerPos(HWND_DESKTOP, &now);
        const HWND under = WinWindowFromPoint(HWND_DESKTOP, &now, TRUE);
        char heldClass[32] = {}, underClass[32] = {};
        WinQueryClassName(held, sizeof heldClass, heldClass);
        WinQueryClassName(under, sizeof underClass, underClass);
        std::fprintf(stderr, "device input: %#lx (%s) holds the capture, the pointer is over %#lx (%s)\n",
                     static_cast<unsigned long>(held), heldClass, static_cast<unsigned long>(under),
                     underClass);
        fail("the capture outlived the buttons");
      }
    }
  }
  if (const HWND focus = WinQueryFocus(HWND_DESKTOP); focus != NULLHANDLE) {
    if (!WinIsWindow(NULLHANDLE, focus) || isGone(focus)) fail("the focus is on a window that is gone");
    if (!WinIsWindowVisible(focus)) fail("the focus is on a window that is not shown");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qn::clock::set_manual(100000);
  if (!awt::Toolkit::start()) fail("the toolkit did not start");
  qn::test::set_delivery_watch(watchDelivery);
  scene = new Scene;
  if (!scene->desktop.show()) fail("no desktop");
  scene->loose.reshape({500, 450, 120, 90});
  scene->desktop.add(scene->loose);
  scene->controls.reshape({500, 60, 300, 360});
  scene->desktop.add(scene->controls);
  // No layout: each control stays where it is put.
  vm::call(scene->controls.handle(), "setLayout", "(Ljava/awt/LayoutManager;)V",
           static_cast<HObject *>(nullptr));
  scene->makeButton();
  scene->makeList();
  for (awt::Component *c :
       std::initializer_list<awt::Component *>{&scene->box, &scene->field, &scene->scroll})
    scene->controls.add(*c);
  scene->box.reshape({10, 140, 100, 30});
  scene->field.reshape({10, 180, 160, 30});
  scene->scroll.reshape({200, 10, 20, 200});
  scene->makeFrame();
  if (!awt::Toolkit::sync()) fail("not idle after set-up");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  bool down[4] = {};
  for (size_t k = 0; k + 3 < size && k < 4 * 64; k += 4) {
    const uint8_t op = data[k], a = data[k + 1], b = data[k + 2], c = data[k + 3];
    switch (op % 8) {
      case 0:
        qn::input::mouse_move_from_top(a * 4, b * 3);
        break;
      case 1: {
        const int button = a % 3 + 1;
        if (!down[button]) qn::input::button_down(button);
        down[button] = true;
        break;
      }
      case 2: {
        const int button = a % 3 + 1;
        if (down[button]) qn::input::button_up(button);
        down[button] = false;
        break;
      }
      case 3:
        qn::input::press_key(b, a, 0, static_cast<qn::input::Modifiers>(c % 8));
        break;
      case 4:
        qn::input::press_function_key(a % 12 + 1);
        break;
      case 5:
        scene->destroy(a);
        break;
      case 6:
        scene->restore();
        break;
      default:
        qn::clock::advance(a * 4u);
        break;
    }
    checkInvariants(down);
  }
  for (int button = 1; button <= 3; ++button)
    if (down[button]) qn::input::button_up(button);
  down[1] = down[2] = down[3] = false;
  scene->restore();
  checkInvariants(down);
  return 0;
}
