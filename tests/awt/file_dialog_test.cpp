// The file dialog as a program and a person see it: a FileDialog over a
// frame, shown from a program thread and from a menu item's action; its
// settings (mode, title, directory, file name or pattern) as the dialog
// starts with them; what getFile and getDirectory give after a choice and
// after a cancel; and bad use: long texts, a dialog shown twice at once, a
// parent without a window, a dialog disposed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "awt_support.hpp"
#include "kovai/vm.hpp"
#include "kovaw_test/device_input.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/oryn_test.h"
#include "qn/qn.h"
#include "qn/qn_file_dialog.h"
#include "qn/qn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_peers.h"
#include "velk/awt_records.h"

namespace awt_test {
namespace {

using namespace std::chrono_literals;

namespace fs = std::filesystem;

constexpr UCHAR kScanEscape = 0x01;
constexpr LONG kRow = 16;  // the height the tests give the dialog's list rows

// root/ (the dialog's drive C:) with files and a folder; outside/ next to
// it, which the dialog must never hand out.
class Folders {
 public:
  Folders() {
    std::string pattern = (fs::temp_directory_path() / "awt-filedlg-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
    for (const char *dir : {"root/letters", "outside"}) fs::create_directories(base_ / dir);
    for (const char *file : {"root/notes.txt", "root/readme.txt", "root/letters/a.txt", "outside/secret.txt"})
      std::ofstream(base_ / file) << "x";
  }
  ~Folders() {
    std::error_code ec;
    fs::remove_all(base_, ec);
  }
  Folders(const Folders &) = delete;
  Folders &operator=(const Folders &) = delete;
  fs::path root() const { return base_ / "root"; }
  fs::path outside() const { return base_ / "outside"; }

 private:
  fs::path base_;
};

// The native record behind a file dialog's peer; null without one.
FileDialogData *recordOf(const awt::FileDialog &d) {
  HObject *peer = vm::get_ref(d.handle(), "peer");
  return peer != nullptr ? static_cast<FileDialogData *>(vm::get_ptr(peer, "pData")) : nullptr;
}

std::string text(const char *s) { return s != nullptr ? s : "<null>"; }

// show() of a dialog on a Java thread of its own: it returns only once the
// dialog has closed.
class Showing {
 public:
  explicit Showing(const awt::FileDialog &d) : state_(std::make_shared<State>()) {
    auto state = state_;
    awt::FileDialog dialog = d;
    thread_ = vm::Thread::start("file dialog shower", [state, dialog]() mutable {
      const awt::Status s = dialog.show();
      state->ok = s.ok;
      state->error = s.error;
    });
  }
  bool finished(std::chrono::milliseconds timeout = 0ms) const {
    return timeout.count() == 0 ? thread_.finished() : thread_.wait_until_finished(timeout);
  }
  bool ok() const { return state_->ok; }

 private:
  struct State {
    bool ok = false;
    std::string error;
  };
  std::shared_ptr<State> state_;
  vm::Thread thread_;
};

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(up());
    // Read by the window system's dialog each time it opens.
    setenv("QN_FILEDLG_ROOT", folders_.root().c_str(), 1);
    frame_.emplace("File dialog test");
    frame_->reshape({60, 60, 400, 300});
    ASSERT_TRUE(frame_->show());
    settle();
  }
  void TearDown() override {
    trace_.reset();
    frame_->dispose();
    settle();
    unsetenv("QN_FILEDLG_ROOT");
  }

  // Starts showing d on a thread of its own and waits until the dialog is
  // open: its frame, or none when it did not open.
  HWND open(std::optional<Showing> &showing, const awt::FileDialog &d) {
    trace_.reset();  // captures nest: the old one goes first
    trace_ = std::make_unique<kovaz::test::Capture>(AWT_MASK_NATIVE);
    showing.emplace(d);
    EXPECT_TRUE(trace_->wait_for("Initial file=")) << trace_->text();
    kovaw_test::idle();
    return dialogFrame();
  }
  // The open file dialog's frame: the active window, when it is one.
  static HWND dialogFrame() {
    const HWND frame = WinQueryActiveWindow(HWND_DESKTOP);
    char cls[64] = {};
    WinQueryClassName(WinWindowFromID(frame, FID_CLIENT), sizeof cls, cls);
    return std::string(cls) == qn::filedlg::kClientClass ? frame : NULLHANDLE;
  }
  HWND frameWindow() const {
    HObject *peer = vm::get_ref(frame_->handle(), "peer");
    const auto *cd =
        peer != nullptr ? static_cast<const ComponentData *>(vm::get_ptr(peer, "pData")) : nullptr;
    return cd != nullptr ? cd->hwnd : NULLHANDLE;
  }
  static HWND part(HWND frame, ULONG id) { return WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), id); }
  static std::string windowText(HWND hwnd) {
    std::string t(1100, '\0');
    t.resize(static_cast<size_t>(
        std::max<LONG>(0, WinQueryWindowText(hwnd, static_cast<LONG>(t.size()), t.data()))));
    return t;
  }
  static std::vector<std::string> items(HWND list) {
    std::vector<std::string> out;
    const LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < n; ++i) {
      char buffer[300] = {};
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buffer), MPFROMP(buffer));
      out.emplace_back(buffer);
    }
    return out;
  }
  // A click, or a double click, on a list's item.
  static void clickItem(HWND list, const std::string &item, bool twice) {
    const std::vector<std::string> all = items(list);
    const auto it = std::find(all.begin(), all.end(), item);
    ASSERT_NE(it, all.end()) << item;
    WinSendMsg(list, LM_SETITEMHEIGHT, MPFROMLONG(kRow), MPVOID);
    const LONG top = LONGFROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, MPVOID, MPVOID));
    const LONG i = static_cast<LONG>(it - all.begin());
    pause();
    kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(list, 20, 1 + (i - top) * kRow + kRow / 2));
    click();
    if (twice) click();
  }
  static void clickWindow(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    pause();
    kovaw_test::moveTo(kovaw_test::screenOfJavaPoint(hwnd, swp.cx / 2, swp.cy / 2));
    click();
  }
  static void enter() {
    qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
    kovaw_test::idle();
  }

  // Shows d from a thread of its own, closes it with Escape when it opened,
  // and waits until show() has returned. The trace of the showing is kept
  // in trace_.
  void showAndWait(const awt::FileDialog &d) {
    trace_.reset();  // captures nest: the old one goes first
    trace_ = std::make_unique<kovaz::test::Capture>(AWT_MASK_NATIVE);
    Showing showing(d);
    ASSERT_TRUE(trace_->wait_for("Initial file=")) << trace_->text();
    kovaw_test::idle();
    if (!showing.finished()) escape();
    ASSERT_TRUE(showing.finished(30s));
    EXPECT_TRUE(showing.ok());
  }
  std::string initialFile() const {
    for (const std::string &m : trace_->messages())
      if (m.rfind("Initial file=", 0) == 0) return m.substr(13);
    return "<none>";
  }

  static void escape() {
    qn::input::press_key(kScanEscape, 0x1B, VK_ESC);
    kovaw_test::idle();
  }

  Folders folders_;
  std::optional<awt::Frame> frame_;
  std::unique_ptr<kovaz::test::Capture> trace_;
};

// ---- settings -------------------------------------------------------------------------

TEST_F(FileDialogTest, TheRecordStartsWithTheModeTitleAndFileOrTheModesDefault) {
  struct Case {
    awt::FileDialog::Mode mode;
    const char *title;
    std::optional<std::string> file;
    const char *wantTitle;
    const char *wantFile;
  };
  const Case cases[] = {
      {awt::FileDialog::Mode::Load, "Open", std::nullopt, "Open", "*.*"},
      {awt::FileDialog::Mode::Save, "Save as", std::nullopt, "Save as", ""},
      {awt::FileDialog::Mode::Load, "", "notes.txt", "", "notes.txt"},
      {awt::FileDialog::Mode::Save, "Save", "out.dat", "Save", "out.dat"},
      // An empty name given before the peer is made counts as none.
      {awt::FileDialog::Mode::Load, "Open", "", "Open", "*.*"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.title) + "/" + c.file.value_or("<none>"));
    awt::FileDialog d(*frame_, c.title, c.mode);
    if (c.file) d.set_file(*c.file);
    vm::call(d.handle(), "addNotify", "()V");
    ASSERT_FALSE(vm::exception_pending());
    const FileDialogData *fd = recordOf(d);
    ASSERT_NE(fd, nullptr);
    EXPECT_EQ(fd->cd.objectType, OBJTYPE_FILEDIALOG);
    EXPECT_EQ(fd->cd.hwnd, NULLHANDLE);
    EXPECT_EQ(fd->cd.hjava, d.handle());
    EXPECT_EQ(fd->mode, static_cast<LONG>(c.mode));
    EXPECT_EQ(text(fd->title), c.wantTitle);
    EXPECT_EQ(text(fd->file), c.wantFile);
    EXPECT_EQ(fd->directory, nullptr);
    EXPECT_NE(fd->hwndOwner, NULLHANDLE);
    EXPECT_EQ(d.mode(), c.mode);
    d.dispose();
  }
}

TEST_F(FileDialogTest, SettingsChangedBeforeAndBetweenShowingsReachTheRecordWithoutAWindow) {
  awt::FileDialog d(*frame_, "Open");
  d.set_directory("C:\\WORK");
  vm::call(d.handle(), "addNotify", "()V");
  FileDialogData *fd = recordOf(d);
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(text(fd->directory), "C:\\WORK");
  d.set_file("a.txt");
  EXPECT_EQ(text(fd->file), "a.txt");
  // After creation an empty name stays empty: no pattern is put in.
  d.set_file("");
  EXPECT_EQ(text(fd->file), "");
  d.set_title("Pick one");
  settle();
  EXPECT_EQ(text(fd->title), "Pick one");
  EXPECT_EQ(d.title(), "Pick one");
  EXPECT_EQ(fd->cd.hwnd, NULLHANDLE);
  // A null argument changes nothing.
  HObject *peer = vm::get_ref(d.handle(), "peer");
  vm::call(peer, "setDirectory", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  vm::call(peer, "setFile", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  EXPECT_EQ(text(fd->directory), "C:\\WORK");
  EXPECT_EQ(text(fd->file), "");
  // The dialog title request with a null title on a file dialog.
  vm::call(peer, "pSetTitle", "(Ljava/lang/String;)V", static_cast<HObject *>(nullptr));
  const auto e = vm::pending_exception();
  vm::clear_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/NullPointerException");
  EXPECT_EQ(text(fd->title), "Pick one");
  d.dispose();
}

TEST_F(FileDialogTest, DisposingReleasesTheRecordAndItsStrings) {
  settle();
  const unsigned long before = awtAllocLive();
  {
    awt::FileDialog d(*frame_, "Open");
    d.set_directory("C:\\WORK");
    d.set_file("a.txt");
    vm::call(d.handle(), "addNotify", "()V");
    ASSERT_NE(recordOf(d), nullptr);
    EXPECT_GT(awtAllocLive(), before);
    d.dispose();
    EXPECT_FALSE(d.has_peer());
  }
  settle();
  EXPECT_EQ(awtAllocLive(), before);
}

TEST_F(FileDialogTest, AnUnknownModeIsRefused) {
  HObject *d = vm::construct("java/awt/FileDialog", "(Ljava/awt/Frame;Ljava/lang/String;I)V",
                             frame_->handle(), vm::make_string("Odd"), 7);
  const auto e = vm::pending_exception();
  vm::clear_exception();
  EXPECT_EQ(d, nullptr);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/IllegalArgumentException");
}

TEST_F(FileDialogTest, ADialogOverAFrameWithoutPeerMakesTheFramesWindowFirst) {
  awt::Frame hidden("Not shown yet");
  awt::FileDialog d(hidden, "Open");
  vm::call(d.handle(), "addNotify", "()V");
  ASSERT_FALSE(vm::exception_pending());
  EXPECT_TRUE(hidden.has_peer());
  const FileDialogData *fd = recordOf(d);
  ASSERT_NE(fd, nullptr);
  EXPECT_NE(fd->hwndOwner, NULLHANDLE);
  d.dispose();
  hidden.dispose();
}

TEST_F(FileDialogTest, TheNativesRefuseAParentThatIsNoPeerWithARecord) {
  awt::FileDialog d(*frame_, "Open");
  HObject *peer = vm::new_object("velk/awt/oryn/MFileDialogPeer");
  vm::set_ref(peer, "target", d.handle());
  const char *sig = "(Ljava/lang/Object;ILjava/lang/String;Ljava/lang/String;)V";
  HObject *notAPeer = vm::make_string("frame");
  HObject *peerWithoutRecord = vm::new_object("velk/awt/oryn/MFramePeer");
  for (HObject *parent : {static_cast<HObject *>(nullptr), notAPeer, peerWithoutRecord}) {
    vm::call(peer, "pCreate", sig, parent, 0, vm::make_string("t"), static_cast<HObject *>(nullptr));
    const auto e = vm::pending_exception();
    vm::clear_exception();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->class_name, "java/lang/NullPointerException");
    EXPECT_EQ(vm::get_word(peer, "pData"), 0);
  }
  // Without a record the other natives do nothing.
  vm::call(peer, "setFile", "(Ljava/lang/String;)V", vm::make_string("a"));
  vm::call(peer, "setDirectory", "(Ljava/lang/String;)V", vm::make_string("b"));
  vm::call(peer, "pShow", "()V");
  vm::call(peer, "pHide", "()V");
  EXPECT_FALSE(vm::exception_pending());
}

TEST_F(FileDialogTest, WithoutMemoryForTheRecordOrATextTheRequestFailsCleanly) {
  // The record, then the title's text, then the file's.
  for (unsigned long n : {1ul, 2ul, 3ul}) {
    SCOPED_TRACE(n);
    awt::FileDialog d(*frame_, "Open");
    d.set_file("a.txt");
    awtAllocFailAt(n);
    HObject *peer = vm::construct("velk/awt/oryn/MFileDialogPeer", "(Ljava/awt/FileDialog;)V", d.handle());
    awtAllocFailAt(0);
    const auto e = vm::pending_exception();
    vm::clear_exception();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->class_name, "java/lang/OutOfMemoryError");
    // A failed peer is given up whole.
    EXPECT_EQ(vm::get_ref(d.handle(), "peer"), nullptr);
    if (peer != nullptr) {
      EXPECT_EQ(vm::get_word(peer, "pData"), 0);
    }
  }
}

// ---- the initial full file name ----------------------------------------------------------

TEST_F(FileDialogTest, TheDialogStartsWithTheDirectoryAndTheNameJoined) {
  const std::string longDir = "C:\\" + std::string(297, 'd');
  struct Case {
    std::optional<std::string> directory, file;
    awt::FileDialog::Mode mode;
    std::string want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, awt::FileDialog::Mode::Load, "*.*"},
      {std::nullopt, std::nullopt, awt::FileDialog::Mode::Save, ""},
      {"C:\\WORK", "a.txt", awt::FileDialog::Mode::Load, "C:\\WORK\\a.txt"},
      {"C:\\", "a.txt", awt::FileDialog::Mode::Load, "C:\\a.txt"},
      // Cut to what the dialog holds; no room for a name.
      {longDir, "a.txt", awt::FileDialog::Mode::Load, longDir.substr(0, 259)},
      {"C:\\WORK", std::nullopt, awt::FileDialog::Mode::Load, "C:\\WORK\\*.*"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.want);
    awt::FileDialog d(*frame_, "Open", c.mode);
    if (c.directory) d.set_directory(*c.directory);
    if (c.file) d.set_file(*c.file);
    showAndWait(d);
    EXPECT_EQ(initialFile(), c.want);
    d.dispose();
  }
}

TEST_F(FileDialogTest, AnEmptyNameSetAfterCreationLeavesTheDirectoryAlone) {
  awt::FileDialog d(*frame_, "Open");
  vm::call(d.handle(), "addNotify", "()V");
  d.set_directory("C:\\WORK");
  d.set_file("");
  showAndWait(d);
  EXPECT_EQ(initialFile(), "C:\\WORK\\");
  d.dispose();
}

TEST_F(FileDialogTest, AKibibyteTitleAndNameAreKeptWholeAndTheNameIsCutToFit) {
  const std::string title(1024, 'T');
  const std::string name(1024, 'n');
  awt::FileDialog d(*frame_, title);
  d.set_file(name);
  vm::call(d.handle(), "addNotify", "()V");
  const FileDialogData *fd = recordOf(d);
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(text(fd->title), title);
  EXPECT_EQ(text(fd->file), name);
  showAndWait(d);
  EXPECT_EQ(initialFile(), name.substr(0, 259));
  d.dispose();
}

// ---- outcomes -----------------------------------------------------------------------------

TEST_F(FileDialogTest, ACancelLeavesNoFileAndTheRecordKeepsItsName) {
  awt::FileDialog d(*frame_, "Open");
  d.set_directory("C:\\WORK");
  d.set_file("a.txt");
  showAndWait(d);
  EXPECT_EQ(d.file(), std::nullopt);
  EXPECT_EQ(d.directory(), "C:\\WORK");
  EXPECT_EQ(trace_->count("Cancelled, lReturn="), 1u) << trace_->text();
  // The natives trace their entries (and exits) under their own names.
  const std::vector<std::string> entries = trace_->entries();
  for (const char *name : {"velk_awt_oryn_MFileDialogPeer_pCreate", "velk_awt_oryn_MFileDialogPeer_pShow",
                           "Ivelk_awt_oryn_MFileDialogPeer_pShow"})
    EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << name;
  const FileDialogData *fd = recordOf(d);
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(text(fd->file), "a.txt");
  EXPECT_FALSE(fd->showing);
  EXPECT_FALSE(d.visible());
  // Each showing starts from the record as it is now.
  showAndWait(d);
  EXPECT_EQ(initialFile(), "C:\\WORK\\a.txt");
  d.dispose();
}

TEST_F(FileDialogTest, ARootThatDoesNotExistIsReportedAndCountsAsACancel) {
  setenv("QN_FILEDLG_ROOT", (folders_.root() / "missing").c_str(), 1);
  awt::FileDialog d(*frame_, "Open");
  d.set_file("a.txt");
  oryn::test::clear_beeps();
  showAndWait(d);
  EXPECT_EQ(d.file(), std::nullopt);
  EXPECT_TRUE(trace_->contains("*Error* File:awt_filedialog Line:")) << trace_->text();
  EXPECT_TRUE(trace_->contains("Cancelled, lReturn=65535")) << trace_->text();
  const std::vector<oryn::test::Beep> beeps = oryn::test::beeps();
  ASSERT_FALSE(beeps.empty());
  EXPECT_EQ(beeps.back().frequency, 2048u);
  EXPECT_EQ(beeps.back().duration, 100u);
  d.dispose();
}

// A menu item whose action shows the dialog: the handler runs on the
// toolkit's callback thread and waits there until the dialog has closed.
TEST_F(FileDialogTest, AMenuItemsActionShowsTheDialogAndGetsItsOutcome) {
  awt::MenuBar bar;
  awt::Menu file("File");
  awt::MenuItem open("Open...");
  ASSERT_TRUE(file.add(open));
  ASSERT_TRUE(bar.add(file));
  frame_->set_menu_bar(&bar);
  awt::FileDialog d(*frame_, "Open from the menu");
  d.set_file("start.txt");
  std::atomic<int> handled{0};
  frame_->on_action([&](awt::Event &e) {
    if (e.string_arg() != "Open...") return false;
    const awt::Status s = d.show();
    log().add(std::string(s ? "shown" : "not shown: " + s.error) + ", file " + d.file().value_or("<none>"));
    ++handled;
    return true;
  });
  settle();
  log().clear();
  // F10 goes to Java first and comes back to open the menu bar; Down opens
  // File on its first item; Enter chooses it.
  qn::input::key_down(qn::input::kScanF10, 0, VK_F10);
  settle();
  qn::input::key_up(qn::input::kScanF10, 0, VK_F10);
  settle();
  qn::input::press_key(0x50, 0, VK_DOWN);
  settle();
  trace_ = std::make_unique<kovaz::test::Capture>(AWT_MASK_NATIVE);
  qn::input::press_key(qn::input::kScanEnter, '\r', VK_NEWLINE);
  ASSERT_TRUE(trace_->wait_for("Initial file=")) << trace_->text();
  kovaw_test::idle();
  // The handler waits for the dialog, which is up over the disabled frame.
  EXPECT_EQ(handled, 0);
  const HWND dialog = dialogFrame();
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(windowText(dialog), "Open from the menu");
  EXPECT_FALSE(WinIsWindowEnabled(frameWindow()));
  clickItem(part(dialog, qn::filedlg::kFileListId), "notes.txt", true);
  settle();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(initialFile(), "start.txt");
  EXPECT_THAT(log().lines(), ::testing::ElementsAre("shown, file notes.txt"));
  EXPECT_EQ(d.directory(), "C:\\");
  EXPECT_TRUE(WinIsWindowEnabled(frameWindow()));
  frame_->on_action(nullptr);
  frame_->set_menu_bar(nullptr);
  d.dispose();
}

// ---- choosing with the mouse and the keys --------------------------------------------------

TEST_F(FileDialogTest, ADoubleClickOnAFileChoosesItAndShowReturnsItsNameAndFolder) {
  awt::FileDialog d(*frame_, "Open a note");
  std::optional<Showing> showing;
  const HWND dialog = open(showing, d);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(showing->finished());
  EXPECT_EQ(windowText(dialog), "Open a note");
  EXPECT_EQ(windowText(part(dialog, qn::filedlg::kPathLineId)), "C:\\");
  // The owner is disabled while the dialog is up.
  EXPECT_FALSE(WinIsWindowEnabled(WinQueryWindow(dialog, QW_OWNER)));
  clickItem(part(dialog, qn::filedlg::kFileListId), "readme.txt", true);
  ASSERT_TRUE(showing->finished(30s));
  EXPECT_TRUE(showing->ok());
  EXPECT_EQ(d.file(), "readme.txt");
  EXPECT_EQ(d.directory(), "C:\\");
  EXPECT_EQ(trace_->count("Selected file=C:\\readme.txt"), 1u) << trace_->text();
  EXPECT_FALSE(d.visible());
  // The next showing starts where the last choice was made.
  const FileDialogData *fd = recordOf(d);
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(text(fd->directory), "C:\\");
  EXPECT_EQ(text(fd->file), "readme.txt");
  d.dispose();
}

TEST_F(FileDialogTest, ANameTypedWithEnterIsChosenFromTheFolderSetBeforeShowing) {
  awt::FileDialog d(*frame_, "Open");
  d.set_directory("C:\\letters");
  std::optional<Showing> showing;
  const HWND dialog = open(showing, d);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(windowText(part(dialog, qn::filedlg::kPathLineId)), "C:\\letters");
  EXPECT_THAT(items(part(dialog, qn::filedlg::kFileListId)), ::testing::ElementsAre("a.txt"));
  // The name field has the focus and its pattern selected: typing replaces it.
  qn::input::type_text("a.txt");
  kovaw_test::idle();
  enter();
  ASSERT_TRUE(showing->finished(30s));
  EXPECT_EQ(d.file(), "a.txt");
  EXPECT_EQ(d.directory(), "C:\\letters\\");
  d.dispose();
}

TEST_F(FileDialogTest, TheNameSetBeforeShowingIsChosenByOK) {
  awt::FileDialog d(*frame_, "Open");
  d.set_directory("C:\\");
  d.set_file("notes.txt");
  // A title set after the peer is made is the one the dialog opens with.
  vm::call(d.handle(), "addNotify", "()V");
  d.set_title("Pick a note");
  std::optional<Showing> showing;
  const HWND dialog = open(showing, d);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(windowText(dialog), "Pick a note");
  EXPECT_EQ(windowText(part(dialog, qn::filedlg::kNameFieldId)), "notes.txt");
  clickWindow(part(dialog, qn::filedlg::kOkButtonId));
  ASSERT_TRUE(showing->finished(30s));
  EXPECT_EQ(d.file(), "notes.txt");
  EXPECT_EQ(d.directory(), "C:\\");
  d.dispose();
}

TEST_F(FileDialogTest, EscapeAndTheCancelButtonCancel) {
  awt::FileDialog d(*frame_, "Open");
  d.set_file("notes.txt");
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "Cancel button" : "Escape");
    std::optional<Showing> showing;
    const HWND dialog = open(showing, d);
    ASSERT_NE(dialog, NULLHANDLE);
    if (byButton)
      clickWindow(part(dialog, qn::filedlg::kCancelButtonId));
    else
      escape();
    ASSERT_TRUE(showing->finished(30s));
    EXPECT_EQ(d.file(), std::nullopt);
    EXPECT_EQ(d.directory(), std::nullopt);
    EXPECT_EQ(trace_->count("Cancelled, lReturn=2"), 1u) << trace_->text();
    EXPECT_EQ(dialogFrame(), NULLHANDLE);
  }
  // The frame is enabled again.
  EXPECT_TRUE(WinIsWindowEnabled(frameWindow()));
  d.dispose();
}

TEST_F(FileDialogTest, InSaveModeANewNameIsChosen) {
  awt::FileDialog d(*frame_, "Save as", awt::FileDialog::Mode::Save);
  std::optional<Showing> showing;
  const HWND dialog = open(showing, d);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(windowText(part(dialog, qn::filedlg::kNameFieldId)), "");
  qn::input::type_text("letters\\new.txt");
  kovaw_test::idle();
  enter();
  ASSERT_TRUE(showing->finished(30s));
  EXPECT_EQ(d.mode(), awt::FileDialog::Mode::Save);
  EXPECT_EQ(d.file(), "new.txt");
  EXPECT_EQ(d.directory(), "C:\\letters\\");
  EXPECT_FALSE(fs::exists(folders_.root() / "letters" / "new.txt"));
  d.dispose();
}

// A folder outside the root, given as the dialog's directory or typed:
// the dialog starts at the root, refuses the name, and answers nothing
// outside.
TEST_F(FileDialogTest, NothingOutsideTheRootIsShownOrReturned) {
  const std::string outside = folders_.outside().string();
  for (const std::string &dir : {outside, std::string("C:\\..\\..\\outside"), std::string("D:\\")}) {
    SCOPED_TRACE(dir);
    awt::FileDialog d(*frame_, "Open");
    d.set_directory(dir);
    d.set_file("secret.txt");
    std::optional<Showing> showing;
    const HWND dialog = open(showing, d);
    ASSERT_NE(dialog, NULLHANDLE);
    EXPECT_EQ(windowText(part(dialog, qn::filedlg::kPathLineId)), "C:\\");
    EXPECT_THAT(items(part(dialog, qn::filedlg::kFileListId)),
                ::testing::ElementsAre("notes.txt", "readme.txt"));
    // Enter on the name it was given: no such file below the root.
    enter();
    EXPECT_FALSE(showing->finished());
    // Typed with the way out.
    WinSetWindowText(part(dialog, qn::filedlg::kNameFieldId), "");
    qn::input::type_text("..\\..\\outside\\secret.txt");
    kovaw_test::idle();
    enter();
    EXPECT_FALSE(showing->finished());
    escape();
    ASSERT_TRUE(showing->finished(30s));
    EXPECT_EQ(d.file(), std::nullopt);
    EXPECT_EQ(trace_->count("Selected file="), 0u);
    d.dispose();
  }
}

TEST_F(FileDialogTest, AKibibyteTitleShowsCutAndAKibibyteTypedNameIsRefused) {
  const std::string title(1024, 'T');
  awt::FileDialog d(*frame_, title);
  std::optional<Showing> showing;
  const HWND dialog = open(showing, d);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_THAT(title, ::testing::StartsWith(windowText(dialog)));
  qn::input::type_text(std::string(1024, 'n').c_str());
  kovaw_test::idle();
  enter();
  EXPECT_FALSE(showing->finished());
  escape();
  ASSERT_TRUE(showing->finished(30s));
  EXPECT_EQ(d.file(), std::nullopt);
  d.dispose();
}

// Shown again while it is up (from another thread): the second show()
// returns at once and leaves the first alone. Another file dialog shown
// meanwhile waits until the first has closed.
TEST_F(FileDialogTest, ASecondShowWhileTheDialogIsUpReturnsAtOnce) {
  awt::FileDialog d(*frame_, "Open");
  std::optional<Showing> first;
  const HWND dialog = open(first, d);
  ASSERT_NE(dialog, NULLHANDLE);
  Showing second(d);
  ASSERT_TRUE(second.finished(30s));
  EXPECT_TRUE(second.ok());
  EXPECT_FALSE(first->finished());
  EXPECT_EQ(dialogFrame(), dialog);
  clickItem(part(dialog, qn::filedlg::kFileListId), "notes.txt", true);
  ASSERT_TRUE(first->finished(30s));
  EXPECT_EQ(d.file(), "notes.txt");
  d.dispose();
}

}  // namespace
}  // namespace awt_test
