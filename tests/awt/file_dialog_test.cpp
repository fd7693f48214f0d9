// The file dialog as a program and a person see it: a FileDialog over a
// frame, shown from a program thread and from a menu item's action; its
// settings (mode, title, directory, file name or pattern) as the dialog
// starts with them; what getFile and getDirectory give after a choice and
// after a cancel; and bad use: long texts, a dialog shown twice at once, a
// parent without a window, a dialog disposed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#include "qn/qn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_peers.h"
#include "velk/awt_records.h"

namespace awt_test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr UCHAR kScanEscape = 0x01;
// Whether the window system's file dialog is the placeholder that cannot open.
constexpr bool kPlaceholderDialog = true;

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
    frame_.emplace("File dialog test");
    frame_->reshape({60, 60, 400, 300});
    ASSERT_TRUE(frame_->show());
    settle();
  }
  void TearDown() override {
    frame_->dispose();
    settle();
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

TEST_F(FileDialogTest, ADialogTheSystemCannotOpenIsReportedAndCountsAsACancel) {
  if (!kPlaceholderDialog) GTEST_SKIP() << "the window system's file dialog opens";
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
  if (handled == 0) escape();
  settle();
  EXPECT_EQ(initialFile(), "start.txt");
  EXPECT_THAT(log().lines(), ::testing::ElementsAre("shown, file <none>"));
  frame_->on_action(nullptr);
  frame_->set_menu_bar(nullptr);
  d.dispose();
}

}  // namespace
}  // namespace awt_test
