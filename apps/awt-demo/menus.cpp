#include "menus.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "qn/qn_file_dialog.h"
#include "qn/qn_test.h"

namespace demo {
namespace {

void idle(std::vector<std::string> &notes) {
  if (!awt::Toolkit::sync()) notes.push_back("the system did not become idle in time");
}

void key(UCHAR scan, USHORT vk, std::vector<std::string> &notes) {
  qn::input::press_key(scan, 0, vk);
  idle(notes);
}
void down(std::vector<std::string> &notes) { key(0x50, VK_DOWN, notes); }
// F10 goes to Java first and comes back to open the menu bar: its release
// waits for that, so that it always reaches the menu bar, never Java.
void f10(std::vector<std::string> &notes) {
  qn::input::key_down(qn::input::kScanF10, 0, VK_F10);
  idle(notes);
  qn::input::key_up(qn::input::kScanF10, 0, VK_F10);
  idle(notes);
}
void enter(std::vector<std::string> &notes) {
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  idle(notes);
}

// The open file dialog's frame (the active window, when it is one); none.
HWND fileDialogFrame() {
  const HWND frame = WinQueryActiveWindow(HWND_DESKTOP);
  char cls[64] = {};
  WinQueryClassName(WinWindowFromID(frame, FID_CLIENT), sizeof cls, cls);
  return std::string(cls) == qn::filedlg::kClientClass ? frame : NULLHANDLE;
}

// While the file dialog runs, the callback thread waits in the handler that
// showed it, so the toolkit is never idle as a whole: these waits look at
// the window system's queues and at the handler's progress only, until
// `until` holds (false when that took more than ten seconds).
template <class Until>
bool waitFor(Until until) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!until()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    (void)qn::test::wait_all_idle();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

bool makeDialogFolder(const std::filesystem::path &folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder / "letters", ec);
  if (ec) return false;
  const std::pair<const char *, const char *> files[] = {
      {"notes.txt", "The file dialog lists this folder as drive C:.\n"},
      {"readme.txt", "Made by awt-demo for its file dialog.\n"},
      {"todo.txt", "Nothing left to do.\n"},
      {"letters/hello.txt", "Hello from the letters folder.\n"},
  };
  for (const auto &[name, text] : files) {
    std::ofstream out(folder / name);
    out << text;
    if (!out) return false;
  }
  return setenv("QN_FILEDLG_ROOT", std::filesystem::absolute(folder).c_str(), 1) == 0;
}

std::unique_ptr<OpenFile> attachOpenFile(awt::Frame &frame, std::function<void(const std::string &)> note) {
  auto open = std::unique_ptr<OpenFile>(
      new OpenFile{awt::FileDialog(frame, "Open a file"), awt::Label("Nothing opened yet"), std::move(note)});
  OpenFile *o = open.get();
  frame.on_action([o, frame](awt::Event &e) mutable {
    if (e.string_arg() != "Open...") return false;
    o->requested = true;
    const awt::Status s = o->dialog.show();
    std::string outcome = "Nothing opened";
    if (!s)
      outcome = "The file dialog failed: " + s.error;
    else if (o->dialog.file())
      outcome = "Opened " + o->dialog.directory().value_or("") + *o->dialog.file();
    o->note(outcome);
    o->shown.set_text(outcome);
    frame.validate();
    o->done = true;
    return true;
  });
  return open;
}

void playOpenFile(OpenFile &open, const std::string &shot, std::vector<std::string> &notes) {
  f10(notes);
  down(notes);  // File opens on Open...
  // Enter chooses it; the dialog then runs until a file is picked. The
  // key's release waits until the dialog is up, so that it always reaches
  // the dialog, never Java.
  qn::input::key_down(qn::input::kScanEnter, '\r', VK_NEWLINE);
  const bool opened = waitFor([&] { return fileDialogFrame() != NULLHANDLE || open.done; }) && !open.done;
  qn::input::key_up(qn::input::kScanEnter, '\r', VK_NEWLINE);
  (void)qn::test::wait_all_idle();
  if (!opened) {
    notes.push_back("the file dialog did not open");
    (void)waitFor([&] { return open.done.load(); });
    idle(notes);
    return;
  }
  if (!shot.empty() && !qn::test::save_screenshot(shot.c_str())) notes.push_back("cannot write " + shot);
  // A double click on the first file of the list, near the top of its first row.
  const HWND list = WinWindowFromID(WinWindowFromID(fileDialogFrame(), FID_CLIENT), qn::filedlg::kFileListId);
  SWP swp{};
  WinQueryWindowPos(list, &swp);
  POINTL p{20, swp.cy - 7};
  WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
  qn::clock::advance(1500);
  qn::input::mouse_move(p.x, p.y);
  (void)qn::test::wait_all_idle();
  for (int k = 0; k < 2; ++k) {
    qn::input::click(1);
    (void)qn::test::wait_all_idle();
  }
  if (!waitFor([&] { return open.done.load(); })) notes.push_back("the file dialog did not close");
  idle(notes);
}

std::unique_ptr<DemoMenus> attachMenus(awt::Frame &frame) {
  auto m = std::make_unique<DemoMenus>();
  (void)m->file.add(m->open);
  (void)m->file.add(m->wrap);
  (void)m->file.add(m->print);
  m->print.set_enabled(false);
  m->file.add_separator();
  (void)m->file.add(m->recent);
  (void)m->recent.add(m->notes);
  (void)m->recent.add(m->todo);
  (void)m->file.add(m->save);
  (void)m->edit.add(m->undo);
  (void)m->help.add(m->about);
  (void)m->bar.add(m->file);
  m->bar.set_help_menu(m->help);
  (void)m->bar.add(m->edit);  // goes left of Help
  frame.set_menu_bar(&m->bar);
  return m;
}

void playMenus(const awt::Frame &frame, const std::string &shot, std::vector<std::string> &notes) {
  // File is the bar's first entry: just above the client area, at its left.
  const awt::Rect r = frame.bounds();
  const awt::Insets in = frame.insets();
  const int barHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  qn::input::mouse_move_from_top(r.x + in.left + 12, r.y + in.top - barHeight / 2);
  idle(notes);
  qn::input::click(1);
  idle(notes);
  if (!shot.empty() && !qn::test::save_screenshot(shot.c_str())) notes.push_back("cannot write " + shot);
  down(notes);  // Open...
  down(notes);  // Word wrap
  enter(notes);
  // F10, then down into File and on to the cascaded Recent menu.
  f10(notes);
  down(notes);                              // File opens on Open...
  for (int i = 0; i < 3; ++i) down(notes);  // Word wrap, Print (greyed), Recent
  key(0x4D, VK_RIGHT, notes);               // Recent opens on notes.txt
  down(notes);                              // todo.txt
  enter(notes);
  // F10, left from File wraps to Help at the right end.
  f10(notes);
  key(0x4B, VK_LEFT, notes);
  down(notes);  // About
  enter(notes);
}

}  // namespace demo
