// The file dialog as a person and the calling program meet it: a modal
// frame over a folder tree made by the test, driven by the mouse and the
// keys from the test thread while its loop runs on the window thread; the
// answer in the FILEDLG record; the owner disabled meanwhile and the rest
// of the thread's windows served. Below, the folder rules on their own.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "file_dialog_folders.h"
#include "qn/qn_file_dialog.h"
#include "qn/qn_gpi.h"
#include "support.h"

namespace qntest {
namespace {

namespace fs = std::filesystem;
using qn::filedlg::kCancelButtonId;
using qn::filedlg::kFileListId;
using qn::filedlg::kFolderListId;
using qn::filedlg::kNameFieldId;
using qn::filedlg::kOkButtonId;
using qn::filedlg::kPathLineId;

// A private message to the host window whose mp1 is the address of a DialogRun. hook_ answers it
// by opening the dialog and ignores every other message.
constexpr ULONG kOpenDialog = WM_USER + 40;
constexpr UCHAR kScanEsc = 0x01;
constexpr UCHAR kScanTab = 0x0F;
// The folder prefix has 8 characters, so this name makes 8 + 255 = 263, over the limit of 259,
// although the name itself is short enough for the host's file system.
const std::string kLongName(255, 'L');     // "C:\long\" + 255: too long
const std::string kLongestName(251, 'k');  // "C:\long\" + 251: 259 characters, just fits
// The system colours of an active title bar, its text and a dialog's face.
constexpr uint32_t kActiveTitle = 0x000080;
constexpr uint32_t kTitleText = 0xFFFFFF;
constexpr uint32_t kDialogFace = 0xC0C0C0;

// root/ with files, folders, links in and out, a folder of long names;
// outside/ next to it, which the dialog must never show.
class FolderFixture {
 public:
  FolderFixture() {
    // mkdtemp replaces the six X in place with characters that make the name unique, so it needs a
    // writable string and not the path's constant one.
    std::string pattern = (fs::temp_directory_path() / "qn-filedlg-XXXXXX").string();
    base_ = mkdtemp(pattern.data());
    root_ = base_ / "root";
    // The folders have to exist before the files below, since opening an ofstream never creates a
    // missing folder.
    for (const char *dir : {"root", "root/sub", "root/sub/deeper", "root/Apple", "root/long", "root/locked",
                            "outside", "outside/secrets"})
      fs::create_directories(base_ / dir);
    for (const char *file : {"root/alpha.txt", "root/zeta.txt", "root/Beta.gif", "root/gamma.GIF",
                             "root/sub/inner.txt", "root/sub/deeper/deep.txt", "outside/secret.txt"})
      std::ofstream(base_ / file) << "x";
    std::ofstream(root_ / "long" / kLongName) << "x";
    std::ofstream(root_ / "long" / kLongestName) << "x";
    // "out" and "outfile.txt" lead through the base path to the sibling folder, "inlink" is
    // relative and stays inside the root, and the target of "dangling.txt" does not exist.
    // Creating a symlink does not need its target.
    fs::create_directory_symlink(base_ / "outside", root_ / "out");
    fs::create_symlink(base_ / "outside/secret.txt", root_ / "outfile.txt");
    fs::create_directory_symlink("sub", root_ / "inlink");
    fs::create_symlink("nowhere", root_ / "dangling.txt");
  }
  // One test takes all permissions off "locked", which could keep remove_all from clearing it, so
  // they are given back first. The error_code overloads keep a failure from throwing out of a
  // destructor.
  ~FolderFixture() {
    std::error_code ec;
    fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(base_, ec);
  }
  // A copy would name the same folders, and whichever of the two went first would delete the tree
  // under the other.
  FolderFixture(const FolderFixture &) = delete;
  FolderFixture &operator=(const FolderFixture &) = delete;

  [[nodiscard]] const fs::path &root() const { return root_; }
  [[nodiscard]] const fs::path &base() const { return base_; }

 private:
  // The parent of both root/ and outside/, so removing it clears the whole fixture.
  fs::path base_;
  fs::path root_;
};

// A dialog opened by a message posted to a window of the thread, so that
// the test thread stays free to act while the dialog's loop runs.
struct DialogRun {
  // Both request and answer: the test fills it before opening, and WinFileDlg writes lReturn and
  // the chosen name back into it.
  FILEDLG fd{};
  HWND owner = NULLHANDLE;
  HWND answer = NULLHANDLE;
  ERRORID error = 0;
  // Set by hook_ on the window thread after the other results, and read through finished on that
  // same thread. The record must outlive its dialog, because the posted message carries only its
  // address.
  bool done = false;
};

// Each test fills a DialogRun with prepare, starts the dialog with open, acts on it by mouse and
// keys, and asks finished whether it has ended. A dialog that is still up must be closed before
// the test ends, because WinFileDlg is still running on the window thread and writes into the
// test's local record when it returns.
class FileDialogTest : public QnTest {
 protected:
  void SetUp() override {
    QnTest::SetUp();
    // The folder tree is a member and so already exists here. Setting the root before each test
    // confines the dialog to that tree and lets a test point it elsewhere for itself.
    setenv("QN_FILEDLG_ROOT", folders_.root().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QN_FILEDLG_ROOT");
    QnTest::TearDown();
  }

  static void prepare(DialogRun &run, ULONG fl, const char *initial, const char *title = nullptr) {
    // The record is zeroed first, so the strncpy below, which leaves the last byte alone, always
    // ends in a zero. Fields a test sets by hand, such as pszOKButton or x and y, must therefore
    // be set after this call.
    run.fd = FILEDLG{};
    run.fd.cbSize = sizeof(FILEDLG);
    run.fd.fl = fl;
    // Only the pointer is stored, so the title has to stay valid while the dialog is open. The
    // tests pass literals.
    run.fd.pszTitle = const_cast<PSZ>(title);
    std::strncpy(run.fd.szFullFile, initial, sizeof run.fd.szFullFile - 1);
  }

  // Posts the request to open the dialog owned by `owner` and waits until
  // it is up; answers its frame.
  HWND open(UiThread &ui, DialogRun &run, HWND owner = NULLHANDLE) {
    // The host window is made on the first call and reused, and it belongs to the thread of the ui
    // given then. A test that opens a dialog on another thread must set host_ back to NULLHANDLE
    // first.
    if (host_ == NULLHANDLE) {
      host_ = ui.createWindow(HWND_OBJECT, 0, 0, 0, 0, 0);
      ui.setHook(host_, &hook_);
    }
    run.owner = owner;
    // The message is posted and not sent: WinFileDlg returns only when the dialog has ended, and a
    // send would hold the test thread until then.
    WinPostMsg(host_, kOpenDialog, &run, nullptr);
    EXPECT_TRUE(ui.waitIdle());
    // The new dialog is expected to be the active window. Checking the class of its client tells
    // it from some other active frame, so a dialog that failed to open gives NULLHANDLE.
    const HWND frame = WinQueryActiveWindow(HWND_DESKTOP);
    char cls[64] = {};
    WinQueryClassName(WinWindowFromID(frame, FID_CLIENT), sizeof cls, cls);
    return std::string(cls) == qn::filedlg::kClientClass ? frame : NULLHANDLE;
  }

  // Waits for the thread to be idle, not for the dialog to end, so a false answer means that the
  // input was handled and the dialog stayed open. The question can be asked meanwhile because the
  // dialog's own loop serves ui.run.
  static bool finished(UiThread &ui, const DialogRun &run) {
    EXPECT_TRUE(ui.waitIdle());
    return ui.run([&] { return run.done; });
  }

  // Two steps, since the controls are children of the frame's client window and not of the frame.
  static HWND part(HWND frame, ULONG id) { return WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), id); }

  static std::string text(HWND hwnd) {
    char buffer[600] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
  }

  // Reads the list through its messages, in row order, so the order is checked along with the
  // content. The buffer of 300 holds the longest file name, 255 characters, with its zero.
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

  // An exact comparison, with case, that gives -1 when the item is absent; tests use that to show
  // that an entry is not offered.
  static LONG indexOf(HWND list, const std::string &item) {
    const std::vector<std::string> all = items(list);
    const auto it = std::find(all.begin(), all.end(), item);
    return it == all.end() ? -1 : static_cast<LONG>(it - all.begin());
  }

  // The screen point in the middle of a list's row, as the list lays its
  // rows out in its font (rows from the top, inside a one-pel border).
  static POINTL rowPoint(UiThread &ui, HWND list, LONG index) {
    return ui.run([&] {
      FONTMETRICS fm{};
      const HPS hps = WinGetPS(list);
      GpiQueryFontMetrics(hps, sizeof fm, &fm);
      WinReleasePS(hps);
      // A row is as high as the font's ascender and descender plus 2. This must agree with how the
      // list box lays out its rows, or clicks land on the wrong item.
      const LONG rowCy = fm.lMaxAscender + fm.lMaxDescender + 2;
      RECTL r{};
      WinQueryWindowRect(list, &r);
      // Window coordinates grow upward, so rows are counted down from yTop, and half a row more
      // reaches the middle. With rows 18 high, index 2 is at yTop - 1 - 36 - 9 = yTop - 46. It
      // holds only while the list is scrolled to its top and the row is visible.
      POINTL p{r.xLeft + 20, r.yTop - 1 - index * rowCy - rowCy / 2};
      WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
      return p;
    });
  }

  // A click (or double click) on a list's item, well apart in time from
  // the clicks before it.
  static void clickItem(UiThread &ui, HWND list, const std::string &item, bool twice) {
    const LONG i = indexOf(list, item);
    // An ASSERT in a helper leaves only the helper, not the test, so after a missing item the test
    // goes on without the click.
    ASSERT_GE(i, 0) << item;
    const POINTL p = rowPoint(ui, list, i);
    // The tests drive the clock by hand, so without this step a click could pair with the previous
    // one as a double click.
    qn::clock::advance(2000);
    qn::input::mouse_move(p.x, p.y);
    qn::input::click(1);
    // The clock stands still between the two clicks, which makes them a double click.
    if (twice) qn::input::click(1);
    ASSERT_TRUE(ui.waitIdle());
  }

  static void clickWindow(UiThread &ui, HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    // The centre in the window's own coordinates, so only the size from the SWP is used; mapping
    // to the desktop then gives the point for the mouse.
    POINTL p{swp.cx / 2, swp.cy / 2};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    qn::clock::advance(2000);
    qn::input::mouse_move(p.x, p.y);
    qn::input::click(1);
    ASSERT_TRUE(ui.waitIdle());
  }

  // Types into the emptied name field after a click on it.
  static void enterName(UiThread &ui, HWND dialog, const std::string &typed) {
    const HWND field = part(dialog, kNameFieldId);
    // The text is cleared directly, so it does not matter where the click puts the cursor or what
    // was selected.
    ui.run([&] { WinSetWindowText(field, ""); });
    clickWindow(ui, field);
    // Does not wait for the keys to be handled. The tests call finished next, which does. A name
    // ending in "\n" also presses Enter.
    qn::input::type_text(typed.c_str());
  }

  static void pressEsc() { qn::input::press_key(kScanEsc, 0x1B, VK_ESC); }

  // A frame at (200, 150) of 600 x 450 with a recording client.
  static HWND ownerFrame(UiThread &ui, HWND *client) {
    return ui.run([&] {
      // The frame is created without a visible style and shown by the WinSetWindowPos below at its
      // final size and place, active at once. The client's handle comes back through the last
      // argument.
      ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
      const HWND frame =
          WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecorderClass, "Owner", 0, 0, 0, client);
      WinSetWindowPos(frame, HWND_TOP, 200, 150, 600, 450, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
      return frame;
    });
  }

  // As a member it is built before SetUp and removed after TearDown, so the tree outlasts every
  // dialog of the test.
  FolderFixture folders_;
  HWND host_ = NULLHANDLE;
  // One hook for every host window, never changed while a dialog runs in it.
  Hook hook_ = [](const Received &r) -> MRESULT {
    if (r.msg != kOpenDialog) return nullptr;
    auto *run = static_cast<DialogRun *>(r.mp1);
    // Blocks inside the hook until the dialog ends. The dialog's loop goes on dispatching
    // messages, so a second kOpenDialog enters this same hook again further up the stack.
    run->answer = WinFileDlg(HWND_DESKTOP, run->owner, &run->fd);
    // Read straight after the call and on the same thread, before another call can change the last
    // error.
    run->error = WinGetLastError(0);
    run->done = true;
    return nullptr;
  };
};

TEST_F(FileDialogTest, OpensCentredOnItsOwnerWithItsTitleShowingTheRootSorted) {
  UiThread ui;
  HWND ownerClient = NULLHANDLE;
  const HWND owner = ownerFrame(ui, &ownerClient);
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*", "Pick a file");
  const HWND dialog = open(ui, run, ownerClient);
  // Comes after open, which is what sets host_, and after ui, so that it is destroyed before the
  // thread it uses.
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  // The client was passed as owner, but the dialog takes the frame around it, so that the whole
  // window is blocked and used for centring.
  EXPECT_EQ(WinQueryWindow(dialog, QW_OWNER), owner);
  SWP o{}, d{};
  WinQueryWindowPos(owner, &o);
  WinQueryWindowPos(dialog, &d);
  // The owner is at x 200 and 600 wide, so a dialog 400 wide would be placed at 200 + (600 - 400)
  // / 2 = 300.
  EXPECT_EQ(d.x, o.x + (o.cx - d.cx) / 2);
  EXPECT_EQ(d.y, o.y + (o.cy - d.cy) / 2);
  EXPECT_EQ(text(dialog), "Pick a file");

  // On the screen: the active title bar across the top, with its text in
  // the middle, and the dialog's grey face below it.
  const LONG titleCy = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  const LONG border = WinQuerySysValue(HWND_DESKTOP, SV_CXDLGFRAME);
  // The y axis runs upward, so the title bar's middle is found from the top edge, d.y + d.cy, by
  // going down the border and half the bar.
  const LONG titleY = d.y + d.cy - border - titleCy / 2;
  // A point 8 pels in from the right border, clear of the text in the middle, shows the bar's
  // plain colour.
  EXPECT_EQ(qn::test::screen_pixel(d.x + d.cx - border - 8, titleY), kActiveTitle);
  int textPels = 0;
  // Only the middle half of the bar is searched, so title text that is not roughly centred would
  // be missed.
  for (LONG x = d.x + d.cx / 4; x < d.x + 3 * d.cx / 4; ++x)
    for (LONG y = titleY - titleCy / 2 + 1; y < titleY + titleCy / 2; ++y)
      textPels += qn::test::screen_pixel(x, y) == kTitleText ? 1 : 0;
  EXPECT_GT(textPels, 10);
  EXPECT_EQ(qn::test::screen_pixel(d.x + d.cx - border - 2, d.y + border + 2), kDialogFace);

  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\");
  EXPECT_EQ(text(part(dialog, kNameFieldId)), "*");
  // The name field has the focus from the start, and for this reason other tests type a name
  // straight after open without a click.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), part(dialog, kNameFieldId));
  // Folders and files each sorted with letters of either case together;
  // the links that lead out of the root, and the one leading nowhere, left out.
  EXPECT_EQ(items(part(dialog, kFolderListId)),
            (std::vector<std::string>{"Apple", "inlink", "locked", "long", "sub"}));
  EXPECT_EQ(items(part(dialog, kFileListId)),
            (std::vector<std::string>{"alpha.txt", "Beta.gif", "gamma.GIF", "zeta.txt"}));
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, ADoubleClickOnAFileChoosesItsFullName) {
  UiThread ui;
  HWND ownerClient = NULLHANDLE;
  const HWND owner = ownerFrame(ui, &ownerClient);
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*.*");
  const HWND dialog = open(ui, run, ownerClient);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  clickItem(ui, part(dialog, kFileListId), "zeta.txt", true);
  ASSERT_TRUE(finished(ui, run));
  EXPECT_EQ(run.answer, dialog);
  EXPECT_EQ(run.fd.lReturn, DID_OK);
  EXPECT_STREQ(run.fd.szFullFile, "C:\\zeta.txt");
  // The frame no longer exists when WinFileDlg returns, so its answer only says that the dialog
  // ran; lReturn says how it ended.
  EXPECT_FALSE(WinIsWindow(0, dialog));
  // The owner was disabled while the dialog was up. It must be both enabled and active again, or
  // the user would be left with a window that takes no input.
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner);
}

TEST_F(FileDialogTest, ANameTypedWithItsFolderAndEnterChoosesIt) {
  struct Case {
    const char *typed;
    const char *chosen;
  };
  // Folders by backslashes or slashes, from the root or the current folder,
  // names found with letters in either case and answered in the host's.
  const Case cases[] = {
      {"sub\\deeper\\deep.txt\n", "C:\\sub\\deeper\\deep.txt"},
      {"C:\\sub\\.\\inner.txt\n", "C:\\sub\\inner.txt"},
      {"/sub/../zeta.txt\n", "C:\\zeta.txt"},
      {"SUB\\Inner.TXT\n", "C:\\sub\\inner.txt"},
      {"c:beta.gif\n", "C:\\Beta.gif"},
  };
  // One thread and one host window serve all cases, each dialog ending before the next is opened.
  UiThread ui;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    DialogRun run;
    prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*.*");
    ASSERT_NE(open(ui, run), NULLHANDLE);
    // The initial "*.*" is selected when the dialog opens, so the typed text replaces it. In the
    // third case the leading slash starts at the root, "sub" is entered and ".." leaves it again,
    // giving C:\zeta.txt.
    qn::input::type_text(c.typed);
    ASSERT_TRUE(finished(ui, run));
    EXPECT_EQ(run.fd.lReturn, DID_OK);
    EXPECT_STREQ(run.fd.szFullFile, c.chosen);
  }
  HookReset reset(ui, host_);
}

TEST_F(FileDialogTest, AClickOnAFileFillsTheNameAndEnterInTheListChoosesIt) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  clickItem(ui, part(dialog, kFileListId), "Beta.gif", false);
  EXPECT_EQ(text(part(dialog, kNameFieldId)), "Beta.gif");
  // The click moves the focus to the list, so the Enter below is handled there and not by the name
  // field.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), part(dialog, kFileListId));
  // A single click only fills in the name; the dialog has to stay open until the choice is
  // confirmed.
  ASSERT_FALSE(finished(ui, run));
  qn::input::type_text("\n");
  ASSERT_TRUE(finished(ui, run));
  EXPECT_STREQ(run.fd.szFullFile, "C:\\Beta.gif");
}

TEST_F(FileDialogTest, EscCancelAndClosingTheFrameCancelAndLeaveTheNameAlone) {
  struct Case {
    const char *how;
    // A plain function pointer is enough, because the lambdas capture nothing and get the thread
    // and the dialog as arguments.
    void (*act)(UiThread &, HWND);
  };
  const Case cases[] = {
      {"Esc", [](UiThread &, HWND) { pressEsc(); }},
      {"Cancel button", [](UiThread &ui, HWND d) { clickWindow(ui, part(d, kCancelButtonId)); }},
      {"Enter on Cancel",
       [](UiThread &ui, HWND d) {
         // With the focus on Cancel, Enter must press that button and not OK, although Enter in
         // the name field confirms.
         ui.run([&] { WinSetFocus(HWND_DESKTOP, part(d, kCancelButtonId)); });
         qn::input::type_text("\n");
       }},
      {"Alt+F4", [](UiThread &, HWND) { qn::input::press_function_key(4, qn::input::Modifiers::Alt); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.how);
    UiThread ui;
    // Every pass has a thread of its own, and the host window of the pass before belongs to one
    // that has ended, so open must make a new one.
    host_ = NULLHANDLE;
    DialogRun run;
    prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*.txt");
    const HWND dialog = open(ui, run);
    HookReset reset(ui, host_);
    ASSERT_NE(dialog, NULLHANDLE);
    c.act(ui, dialog);
    ASSERT_TRUE(finished(ui, run));
    EXPECT_EQ(run.answer, dialog);
    EXPECT_EQ(run.fd.lReturn, DID_CANCEL);
    // The caller's text is left as it was, so a program can reopen the dialog with the same record
    // after a cancel.
    EXPECT_STREQ(run.fd.szFullFile, "*.txt");
    EXPECT_FALSE(WinIsWindow(0, dialog));
  }
}

TEST_F(FileDialogTest, ADoubleClickEntersAFolderAndDotDotGoesBackUpButNeverAboveTheRoot) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  const HWND folderList = part(dialog, kFolderListId);
  clickItem(ui, folderList, "sub", true);
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\sub");
  // Below the root the list starts with "..", which is how a user gets back up by mouse.
  EXPECT_EQ(items(folderList), (std::vector<std::string>{"..", "deeper"}));
  EXPECT_EQ(items(part(dialog, kFileListId)), (std::vector<std::string>{"inner.txt"}));
  clickItem(ui, folderList, "deeper", true);
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\sub\\deeper");
  clickItem(ui, folderList, "..", true);
  clickItem(ui, folderList, "..", true);
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\");
  // At the root there is no "..", so the list offers no way above it.
  EXPECT_EQ(indexOf(folderList, ".."), -1);
  // Typed names do not climb out either; each is refused in the path line.
  for (const char *typed :
       {"..\n", "..\\..\\x.txt\n", "sub\\..\\..\\\n", "C:\\..\\\n", "\\..\\outside\\\n", "D:\\alpha.txt\n"}) {
    SCOPED_TRACE(typed);
    // The third name enters "sub", returns to the root with the first ".." and would leave it with
    // the second, so it is refused as a whole. "D:" fails because only drive C: exists here.
    enterName(ui, dialog, typed);
    ASSERT_FALSE(finished(ui, run));
    EXPECT_EQ(text(part(dialog, kPathLineId)), "That folder is not available");
    // After a refusal the dialog still shows the root: no "..", and "sub" at index 4 behind Apple,
    // inlink, locked and long.
    EXPECT_EQ(indexOf(folderList, ".."), -1);
    EXPECT_EQ(indexOf(folderList, "sub"), 4);
  }
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, LinksLeadingOutOfTheRootAreNeitherShownNorTakenAndLinksInsideAreResolved) {
  UiThread ui;
  DialogRun run;
  // Save-as mode accepts names of files that do not exist, so the refusals below come from where
  // the links lead and not from a missing file.
  prepare(run, FDS_CENTER | FDS_SAVEAS_DIALOG, "");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(indexOf(part(dialog, kFolderListId), "out"), -1);
  EXPECT_EQ(indexOf(part(dialog, kFileListId), "outfile.txt"), -1);
  for (const char *typed : {"out\\\n", "out\\secret.txt\n", "outfile.txt\n", "dangling.txt\n"}) {
    SCOPED_TRACE(typed);
    enterName(ui, dialog, typed);
    ASSERT_FALSE(finished(ui, run));
    EXPECT_EQ(text(part(dialog, kPathLineId)), "That folder is not available");
  }
  // A link inside the root shows the folder it leads to.
  clickItem(ui, part(dialog, kFolderListId), "inlink", true);
  // The path line shows the folder behind the link, not "C:\inlink", so the name chosen next is
  // also built from the resolved folder.
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\sub");
  enterName(ui, dialog, "new.txt\n");
  ASSERT_TRUE(finished(ui, run));
  EXPECT_STREQ(run.fd.szFullFile, "C:\\sub\\new.txt");
}

TEST_F(FileDialogTest, AFullNameOfMoreThan259CharactersIsRefusedAndTheDialogStaysOpen) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "long\\*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  // The initial "long\*" is split: the folder is entered and only the pattern stays as the name.
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\long");
  const HWND fileList = part(dialog, kFileListId);
  clickItem(ui, fileList, kLongName, true);
  // The file exists and was chosen from the list, yet its full name of 263 characters is not
  // handed out cut short; the user can pick another.
  ASSERT_FALSE(finished(ui, run));
  EXPECT_EQ(text(part(dialog, kPathLineId)), "The full name is too long (259 characters at most)");
  // The same typed, in save-as mode as well as here.
  enterName(ui, dialog, std::string(260, 'n') + "\n");
  ASSERT_FALSE(finished(ui, run));
  // No file of this name exists, but the message is about the length: 8 + 260 = 268 characters are
  // too many whether or not the file is there.
  EXPECT_EQ(text(part(dialog, kPathLineId)), "The full name is too long (259 characters at most)");
  // 259 characters fit.
  clickItem(ui, fileList, kLongestName, true);
  ASSERT_TRUE(finished(ui, run));
  EXPECT_EQ(run.fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(run.fd.szFullFile), "C:\\long\\" + kLongestName);
  EXPECT_EQ(std::strlen(run.fd.szFullFile), 259u);
}

TEST_F(FileDialogTest, SaveAsAnswersANewNameWithoutMakingItAndOpenRefusesIt) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_SAVEAS_DIALOG, "");
  // Set after prepare, which clears the record. The second dialog leaves it null and gets the
  // standard "OK".
  run.fd.pszOKButton = const_cast<PSZ>("Save");
  HWND dialog = open(ui, run);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(text(dialog), "Save As");
  EXPECT_EQ(text(part(dialog, kOkButtonId)), "Save");
  EXPECT_EQ(text(part(dialog, kNameFieldId)), "");
  qn::input::type_text("sub\\fresh.txt\n");
  ASSERT_TRUE(finished(ui, run));
  EXPECT_EQ(run.fd.lReturn, DID_OK);
  EXPECT_STREQ(run.fd.szFullFile, "C:\\sub\\fresh.txt");
  // The dialog only returns a name. Creating the file is left to the program, so the folder must
  // be unchanged.
  EXPECT_FALSE(fs::exists(folders_.root() / "sub" / "fresh.txt"));

  DialogRun second;
  // The same bare name is tried in open mode, where it has to exist. The new dialog starts at the
  // root again, not in "sub" where the last one ended.
  prepare(second, FDS_CENTER | FDS_OPEN_DIALOG, "");
  dialog = open(ui, second);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_EQ(text(dialog), "Open");
  EXPECT_EQ(text(part(dialog, kOkButtonId)), "OK");
  qn::input::type_text("fresh.txt\n");
  ASSERT_FALSE(finished(ui, second));
  EXPECT_EQ(text(part(dialog, kPathLineId)), "That file does not exist");
  // In save-as mode the new name's folder must exist too.
  pressEsc();
  // The dialog must have ended before the next one is opened, since a thread can run only one at a
  // time.
  ASSERT_TRUE(finished(ui, second));
  DialogRun third;
  prepare(third, FDS_CENTER | FDS_SAVEAS_DIALOG, "");
  dialog = open(ui, third);
  ASSERT_NE(dialog, NULLHANDLE);
  qn::input::type_text("nofolder\\fresh.txt\n");
  ASSERT_FALSE(finished(ui, third));
  EXPECT_EQ(text(part(dialog, kPathLineId)), "That folder is not available");
  pressEsc();
  EXPECT_TRUE(finished(ui, third));
}

TEST_F(FileDialogTest, APatternFiltersTheFilesAndATypedPatternFiltersThemAgain) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*.gif");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  const HWND fileList = part(dialog, kFileListId);
  // Letters of either case match, so "gamma.GIF" is listed under "*.gif".
  EXPECT_EQ(items(fileList), (std::vector<std::string>{"Beta.gif", "gamma.GIF"}));
  EXPECT_EQ(text(part(dialog, kNameFieldId)), "*.gif");
  // The initial text is selected: typing replaces it.
  qn::input::type_text("*.txt\n");
  // A typed name with wildcards is a new filter and not a choice, so Enter refreshes the list and
  // leaves the dialog open.
  ASSERT_FALSE(finished(ui, run));
  EXPECT_EQ(items(fileList), (std::vector<std::string>{"alpha.txt", "zeta.txt"}));
  EXPECT_EQ(text(part(dialog, kNameFieldId)), "*.txt");
  // The pattern stays when the folder changes.
  clickItem(ui, part(dialog, kFolderListId), "sub", true);
  EXPECT_EQ(items(fileList), (std::vector<std::string>{"inner.txt"}));
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, TheInitialNameChoosesTheStartingFolderWhenItLiesInsideTheRoot) {
  struct Case {
    const char *initial;
    const char *path;
    const char *name;
  };
  // A last part that is itself a folder, as in "sub/deeper", is entered and leaves the name empty.
  // Where the folder is missing, outside the root or on another drive, the dialog opens at the
  // root and keeps only the last part as the name.
  const Case cases[] = {
      {"C:\\sub\\inner.txt", "C:\\sub", "inner.txt"},
      {"C:\\sub\\", "C:\\sub", ""},
      {"sub/deeper", "C:\\sub\\deeper", ""},
      {"\\sub\\*.txt", "C:\\sub", "*.txt"},
      {"C:\\..\\outside\\secret.txt", "C:\\", "secret.txt"},
      {"out\\secret.txt", "C:\\", "secret.txt"},
      {"D:\\sub\\a.txt", "C:\\", "a.txt"},
      {"C:\\missing\\a.txt", "C:\\", "a.txt"},
  };
  UiThread ui;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.initial);
    DialogRun run;
    prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, c.initial);
    const HWND dialog = open(ui, run);
    ASSERT_NE(dialog, NULLHANDLE);
    // Unlike a name typed into the open dialog, an unusable starting folder gives no error
    // message; the path line simply shows the root.
    EXPECT_EQ(text(part(dialog, kPathLineId)), c.path);
    EXPECT_EQ(text(part(dialog, kNameFieldId)), c.name);
    pressEsc();
    ASSERT_TRUE(finished(ui, run));
  }
  HookReset reset(ui, host_);
}

TEST_F(FileDialogTest, TabAndShiftTabMoveTheFocusAroundTheControls) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  // The order Tab follows. Later steps use its indexes: order[2] is the folder list.
  const std::vector<HWND> order{part(dialog, kNameFieldId), part(dialog, kFileListId),
                                part(dialog, kFolderListId), part(dialog, kOkButtonId),
                                part(dialog, kCancelButtonId)};
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), order[0]);
  // Runs one step past the last control, so the fifth Tab is compared with order[5 % 5], the name
  // field, which proves that the focus wraps.
  for (size_t i = 1; i <= order.size(); ++i) {
    qn::input::press_key(kScanTab, 0x09, VK_TAB);
    ASSERT_TRUE(ui.waitIdle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), order[i % order.size()]) << i;
  }
  qn::input::press_key(kScanTab, 0x09, VK_TAB, qn::input::Modifiers::Shift);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), order.back());
  // Enter on the folder list enters the folder selected by the arrows.
  qn::input::press_key(kScanTab, 0x09, VK_TAB, qn::input::Modifiers::Shift);
  // From Cancel, these two steps back pass OK and reach the folder list.
  qn::input::press_key(kScanTab, 0x09, VK_TAB, qn::input::Modifiers::Shift);
  // Moves from "Apple", the first folder, to "inlink", the second; the Enter that follows then
  // enters it.
  qn::input::press_key(0x50, 0, VK_DOWN);
  qn::input::type_text("\n");
  ASSERT_TRUE(ui.waitIdle());
  // The list is refilled with the new folder's entries but keeps the focus, so a user can go on
  // with the keys.
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), order[2]);
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\sub");  // "inlink", resolved
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, WhileItIsOpenTheOwnerTakesNoInputAndTheThreadsOtherWindowsAreServed) {
  UiThread ui;
  HWND ownerClient = NULLHANDLE;
  const HWND owner = ownerFrame(ui, &ownerClient);
  // Lies at the screen's corner, covering x 0 to 150 and y 0 to 100, clear of the owner that
  // begins at (200, 150).
  const HWND other = ui.createWindow(HWND_DESKTOP, 0, 0, 150, 100);
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run, ownerClient);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  EXPECT_FALSE(WinIsWindowEnabled(owner));
  // Both windows already got messages while being created and shown. Clearing the journal leaves
  // only what arrives while the dialog is open.
  Journal::instance().clear();
  // A press on the owner's client reaches nobody.
  qn::clock::advance(2000);
  // The point is inside the owner, 100 to the right of its left edge and 50 above its bottom.
  qn::input::mouse_move(300, 200);
  qn::input::click(1);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_TRUE(Journal::instance().of(ownerClient, WM_BUTTON1DOWN).empty());
  // Another window of the thread is painted, hears posts and its timer.
  WinInvalidateRect(other, nullptr, FALSE);
  WinPostMsg(other, WM_USER + 7, MPFROMLONG(42), MPVOID);
  ASSERT_NE(ui.run([&] { return WinStartTimer(ui.hab(), other, 3, 100); }), 0u);
  // Moves past the timer's 100 but short of 200. No real time passes, so the timer depends on this
  // step alone.
  qn::clock::advance(150);
  ASSERT_TRUE(ui.waitIdle());
  EXPECT_FALSE(Journal::instance().of(other, WM_PAINT).empty());
  ASSERT_EQ(Journal::instance().of(other, WM_USER + 7).size(), 1u);
  EXPECT_EQ(LONGFROMMP(Journal::instance().of(other, WM_USER + 7)[0].mp1), 42);
  EXPECT_FALSE(Journal::instance().of(other, WM_TIMER).empty());
  // Stopped while the window and its thread are still there, so that later steps of the clock do
  // not make it fire.
  ui.run([&] { WinStopTimer(ui.hab(), other, 3); });
  ASSERT_FALSE(finished(ui, run));
  pressEsc();
  ASSERT_TRUE(finished(ui, run));
  EXPECT_TRUE(WinIsWindowEnabled(owner));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), owner);
  // The same kind of press that went nowhere before now arrives, so the owner is really usable
  // again and not merely marked as enabled.
  clickWindow(ui, ownerClient);
  EXPECT_FALSE(Journal::instance().of(ownerClient, WM_BUTTON1DOWN).empty());
}

TEST_F(FileDialogTest, AnOwnerDestroyedMeanwhileOrTheDialogDestroyedByTheProgramEndIt) {
  UiThread ui;
  HWND ownerClient = NULLHANDLE;
  const HWND owner = ownerFrame(ui, &ownerClient);
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  HWND dialog = open(ui, run, ownerClient);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  // The owner going leaves the dialog working.
  ui.run([&] { WinDestroyWindow(owner); });
  ASSERT_FALSE(finished(ui, run));
  qn::input::type_text("alpha.txt\n");
  ASSERT_TRUE(finished(ui, run));
  EXPECT_STREQ(run.fd.szFullFile, "C:\\alpha.txt");
  // The program destroying the dialog ends it as a cancel.
  DialogRun second;
  prepare(second, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  dialog = open(ui, second);
  ASSERT_NE(dialog, NULLHANDLE);
  // The dialog's loop has to notice that its window is gone and return. If it went on waiting,
  // WinFileDlg would never come back and the thread would hang.
  ui.run([&] { WinDestroyWindow(dialog); });
  ASSERT_TRUE(finished(ui, second));
  // The answer is still the handle the frame had, as with the other ways to cancel.
  EXPECT_EQ(second.answer, dialog);
  EXPECT_EQ(second.fd.lReturn, DID_CANCEL);
}

TEST_F(FileDialogTest, ASecondDialogFromInsideTheFirstIsRefused) {
  UiThread ui;
  DialogRun first;
  prepare(first, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, first);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  DialogRun second;
  prepare(second, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  // Posted by hand because open would find the first dialog active and return its frame as if it
  // were the new one. The first dialog's loop delivers the message, so hook_ runs nested in
  // itself.
  WinPostMsg(host_, kOpenDialog, &second, nullptr);
  // The second call returns at once with an error, so its record is done while the first dialog is
  // still up.
  ASSERT_TRUE(finished(ui, second));
  EXPECT_EQ(second.answer, NULLHANDLE);
  EXPECT_EQ(second.fd.lReturn, DID_ERROR);
  EXPECT_EQ(second.error, QNERR_FILEDLG_ACTIVE);
  // The error is also left in the record, so a caller can find it there after the last error has
  // changed.
  EXPECT_EQ(static_cast<ERRORID>(second.fd.lSRC), QNERR_FILEDLG_ACTIVE);
  EXPECT_TRUE(WinIsWindow(0, dialog));
  EXPECT_FALSE(finished(ui, first));
  pressEsc();
  EXPECT_TRUE(finished(ui, first));
}

TEST_F(FileDialogTest, DialogsOfTwoThreadsRunSideBySide) {
  UiThread first, second;
  DialogRun a, b;
  prepare(a, FDS_CENTER | FDS_OPEN_DIALOG, "*.txt");
  prepare(b, FDS_CENTER | FDS_OPEN_DIALOG, "*.gif");
  const HWND dialogA = open(first, a);
  // Kept apart because host_ is about to be replaced, and each HookReset needs the window of its
  // own thread.
  const HWND hostA = host_;
  HookReset resetA(first, hostA);
  // Makes open create a second host window on the second thread. Both hosts share hook_, which
  // works because all its state is in the DialogRun that each message brings.
  host_ = NULLHANDLE;
  const HWND dialogB = open(second, b);
  HookReset resetB(second, host_);
  ASSERT_NE(dialogA, NULLHANDLE);
  ASSERT_NE(dialogB, NULLHANDLE);
  EXPECT_EQ(items(part(dialogB, kFileListId)), (std::vector<std::string>{"Beta.gif", "gamma.GIF"}));
  // The keys go to the active one, the newer; then the other is active.
  qn::input::type_text("Beta.gif\n");
  ASSERT_TRUE(finished(second, b));
  // Each dialog writes only to its own record, so ending b must leave a unfinished.
  EXPECT_STREQ(b.fd.szFullFile, "C:\\Beta.gif");
  ASSERT_FALSE(finished(first, a));
  EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialogA);
  pressEsc();
  ASSERT_TRUE(finished(first, a));
  EXPECT_EQ(a.fd.lReturn, DID_CANCEL);
}

TEST_F(FileDialogTest, ARootThatCannotBeReadOrABadRecordFailsWithDidError) {
  UiThread ui;
  const std::string file = (folders_.root() / "alpha.txt").string();
  const std::string missing = (folders_.base() / "missing").string();
  // Two kinds of bad root: a path that does not exist, and one that exists but is a file.
  for (const std::string &root : {missing, file}) {
    SCOPED_TRACE(root);
    // Changed after SetUp and still effective, so the root is looked up when a dialog opens and
    // not once for the program.
    setenv("QN_FILEDLG_ROOT", root.c_str(), 1);
    DialogRun run;
    prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
    EXPECT_EQ(open(ui, run), NULLHANDLE);
    // The run is done although no dialog appeared: WinFileDlg returned straight away, and hook_
    // recorded the failure.
    ASSERT_TRUE(finished(ui, run));
    EXPECT_EQ(run.answer, NULLHANDLE);
    EXPECT_EQ(run.fd.lReturn, DID_ERROR);
    EXPECT_EQ(run.error, QNERR_FILEDLG_ROOT);
    EXPECT_STREQ(run.fd.szFullFile, "*");
  }
  HookReset reset(ui, host_);
  // The root is still the file from the last pass, yet the errors expected here are about the
  // arguments, so those are checked before the root is opened.
  ui.run([] {
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, NULLHANDLE, nullptr), NULLHANDLE);
    EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_PARAMETER);
    FILEDLG small{};
    // One byte too small is already refused, but lReturn is still filled in, so a caller that
    // looks only at the record sees the failure.
    small.cbSize = sizeof(FILEDLG) - 1;
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, NULLHANDLE, &small), NULLHANDLE);
    EXPECT_EQ(small.lReturn, DID_ERROR);
    EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_PARAMETER);
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    // A handle that belongs to no window. An owner that does not exist is an error and is not
    // treated like no owner at all.
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, reinterpret_cast<HWND>(0x7FFF0001u), &fd), NULLHANDLE);
    EXPECT_EQ(WinGetLastError(0), QNERR_INVALID_HWND);
  });
  // A thread without a message queue has nothing to run the dialog on.
  setenv("QN_FILEDLG_ROOT", folders_.root().c_str(), 1);
  // This call is made on the test thread itself. The root was made valid again above, so the
  // missing queue is the only thing left to fail.
  FILEDLG fd{};
  fd.cbSize = sizeof fd;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, NULLHANDLE, &fd), NULLHANDLE);
  EXPECT_EQ(fd.lReturn, DID_ERROR);
  EXPECT_EQ(WinGetLastError(0), QNERR_NO_MSG_QUEUE);
}

TEST_F(FileDialogTest, AFolderThatHasGoneSinceItWasListedIsRefused) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  const HWND folderList = part(dialog, kFolderListId);
  // Removed after the dialog has filled its list, so the entry is still shown and can be clicked,
  // but the folder behind it has gone.
  fs::remove_all(folders_.root() / "Apple");
  clickItem(ui, folderList, "Apple", true);
  ASSERT_FALSE(finished(ui, run));
  EXPECT_EQ(text(part(dialog, kPathLineId)), "That folder is not available");
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, AFolderThatCannotBeReadListsAsEmpty) {
  // Permission bits do not stop the superuser from reading, so the folder would not be unreadable
  // and the test would prove nothing.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  // "locked" still appears in the root's list, because listing a folder's name needs rights on its
  // parent only. The fixture's destructor restores the permissions.
  fs::permissions(folders_.root() / "locked", fs::perms::none);
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  const HWND folderList = part(dialog, kFolderListId);
  clickItem(ui, folderList, "locked", true);
  EXPECT_EQ(text(part(dialog, kPathLineId)), "C:\\locked");
  // Entering works and ".." is offered, so the user is not stuck in a folder whose content cannot
  // be read.
  EXPECT_EQ(items(folderList), (std::vector<std::string>{".."}));
  EXPECT_TRUE(items(part(dialog, kFileListId)).empty());
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, WithoutAnOwnerItIsCentredOnTheDesktop) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  SWP swp{};
  WinQueryWindowPos(dialog, &swp);
  // The test screen is 1024 x 768, and the centre is taken over all of it.
  EXPECT_EQ(swp.x, (1024 - swp.cx) / 2);
  EXPECT_EQ(swp.y, (768 - swp.cy) / 2);
  EXPECT_EQ(WinQueryWindow(dialog, QW_OWNER), NULLHANDLE);
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, WithoutFdsCenterTheDialogSitsAtXAndY) {
  UiThread ui;
  DialogRun run;
  prepare(run, FDS_OPEN_DIALOG, "*");
  // The position goes into the record after prepare, which would have cleared it. It is the
  // frame's lower left corner on the screen.
  run.fd.x = 37;
  run.fd.y = 41;
  const HWND dialog = open(ui, run);
  HookReset reset(ui, host_);
  ASSERT_NE(dialog, NULLHANDLE);
  SWP swp{};
  WinQueryWindowPos(dialog, &swp);
  EXPECT_EQ(swp.x, 37);
  EXPECT_EQ(swp.y, 41);
  pressEsc();
  EXPECT_TRUE(finished(ui, run));
}

TEST_F(FileDialogTest, AQuitMessageEndsTheDialogAsACancelAndIsLeftForTheThreadsOwnLoop) {
  // Hands the queue's handle from the new thread to the test thread, which needs it to wait for
  // idle and to post the quit.
  std::promise<HMQ> queue;
  DialogRun run;
  prepare(run, FDS_CENTER | FDS_OPEN_DIALOG, "*");
  bool loopGotQuit = false;
  // Uses a plain thread, not a UiThread, because the test has to see what the thread's own loop
  // gets after the dialog has returned.
  std::thread thread([&] {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    queue.set_value(hmq);
    run.answer = WinFileDlg(HWND_DESKTOP, NULLHANDLE, &run.fd);
    QMSG q{};
    // WinGetMsg answers FALSE for WM_QUIT. Had the dialog swallowed the message, this call would
    // wait forever and the join below would never return.
    loopGotQuit = !WinGetMsg(hab, &q, NULLHANDLE, 0, 0);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
  });
  const HMQ hmq = queue.get_future().get();
  ASSERT_TRUE(qn::test::wait_idle(hmq));
  const HWND dialog = WinQueryActiveWindow(HWND_DESKTOP);
  EXPECT_NE(dialog, NULLHANDLE);
  // Posted to the queue and not to a window, so the dialog's loop meets it as it would when the
  // program asks the whole thread to end.
  WinPostQueueMsg(hmq, WM_QUIT, MPVOID, MPVOID);
  // The results are written by the other thread, so they are read only once it has ended.
  thread.join();
  EXPECT_EQ(run.answer, dialog);
  EXPECT_EQ(run.fd.lReturn, DID_CANCEL);
  EXPECT_TRUE(loopGotQuit);
  EXPECT_FALSE(WinIsWindow(0, dialog));
}

// ---- the folder rules ----------------------------------------------------------------------

TEST(FileDialogFolders, PatternsMatchAsOrynMatchesThem) {
  struct Case {
    const char *pattern;
    const char *name;
    bool matches;
  };
  // "*.*" needs no dot in the name, "?" stands for exactly one character, and "*" may be empty. In
  // "aXbYbZc" the second star takes "YbZ" up to the final "c"; without that "c" the pattern fails.
  // Letters match in either case.
  const Case cases[] = {
      {"*", "anything", true},
      {"*.*", "noext", true},
      {"*.*", "a.b", true},
      {"*.gif", "A.GIF", true},
      {"*.gif", "a.gift", false},
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"*.tar.gz", "x.tar.gz", true},
      {"", "", true},
      {"abc", "ABC", true},
      {"*x", "", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(qn::filedlg::matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FileDialogFolders, NamesSplitIntoDriveFoldersAndLastPart) {
  using qn::filedlg::parseName;
  // Backslashes and slashes separate alike, even mixed in one name.
  auto n = parseName("C:\\a\\b/c.txt");
  EXPECT_TRUE(n.absolute);
  EXPECT_FALSE(n.otherDrive);
  EXPECT_EQ(n.folders, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(n.last, "c.txt");
  // A drive letter alone makes the name absolute, although no separator follows it, so "c:x" means
  // a file in the root and not in the current folder.
  n = parseName("c:x");
  EXPECT_TRUE(n.absolute);
  EXPECT_EQ(n.last, "x");
  n = parseName("d:\\x");
  EXPECT_TRUE(n.otherDrive);
  // Two separators in a row do not produce an empty folder, and one at the end leaves the last
  // part empty, which marks the name as a folder.
  n = parseName("a\\\\b\\");
  EXPECT_FALSE(n.absolute);
  EXPECT_EQ(n.folders, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(n.last, "");
  // A final ".." counts as a folder and never as a file name, so it goes through the same check
  // against leaving the root as any other step.
  n = parseName("a\\..");
  EXPECT_EQ(n.folders, (std::vector<std::string>{"a", ".."}));
  EXPECT_EQ(n.last, "");
  // Refused are separators, the drive colon, wildcards, the empty name, the two dot names and
  // control characters; the last string contains a tab.
  for (const char *bad : {"a\\b", "a:b", "*.x", "x?", "", ".", "..", "tab\there"})
    EXPECT_FALSE(qn::filedlg::isOrynName(bad)) << bad;
  EXPECT_TRUE(qn::filedlg::isOrynName("Read me.txt"));
}

TEST(FileDialogFolders, TheHostRootIsDriveCAndEveryPathInsideItKeepsItsOrynForm) {
  const auto tree = qn::filedlg::FolderTree::open("/");
  ASSERT_TRUE(tree.has_value());
  // With "/" as root, nothing may be cut off or doubled: the root itself is "C:\" with its
  // backslash, and "/a/b" becomes "C:\a\b" with a single one after the colon.
  EXPECT_EQ(tree->orynPathOf("/"), "C:\\");
  EXPECT_EQ(tree->orynPathOf("/a/b"), "C:\\a\\b");
  EXPECT_TRUE(tree->contains("/anything"));
  EXPECT_FALSE(tree->parentOf("/").has_value());
  EXPECT_EQ(tree->parentOf("/a"), std::optional<std::string>("/"));
  FolderFixture folders;
  const auto inner = qn::filedlg::FolderTree::open(folders.root().string());
  ASSERT_TRUE(inner.has_value());
  // Uses the tree's own spelling of its root, which may differ from the path it was opened with,
  // for example where a link was resolved.
  const std::string root = inner->root();
  EXPECT_TRUE(inner->contains(root + "/x"));
  // The path begins with the same letters but names a sibling of the root, so a plain comparison
  // of prefixes would wrongly accept it.
  EXPECT_FALSE(inner->contains(root + "x"));
  EXPECT_FALSE(inner->contains(folders.base().string()));
}

TEST(FileDialogFolders, AListingOfThousandsOfEntriesComesSortedFoldersApartFromFiles) {
  FolderFixture folders;
  const fs::path big = folders.root() / "big";
  fs::create_directory(big);
  std::vector<std::string> files, dirs;
  for (int i = 0; i < 3000; ++i) {
    // Mixed case and an order unlike the creation order.
    const int k = (i * 7919) % 3000;
    std::string name = (k % 2 ? "F" : "f") + std::to_string(k) + ".dat";
    std::ofstream(big / name) << "x";
    files.push_back(name);
    // Every tenth entry also gets a folder, 300 in all. Their names lack ".dat", so finding them
    // in the result shows that the pattern filters files only.
    if (i % 10 == 0) {
      const std::string dir = "d" + std::to_string(k);
      fs::create_directory(big / dir);
      dirs.push_back(dir);
    }
  }
  const auto tree = qn::filedlg::FolderTree::open(folders.root().string());
  ASSERT_TRUE(tree.has_value());
  const auto listing = qn::filedlg::list(*tree, tree->root() + "/big", "*.dat");
  // The order the listing must follow: first without regard to case, then by exact bytes for names
  // that differ only in case. Digits compare as text, so "f10.dat" comes before "F9.dat".
  auto caseless = [](const std::string &a, const std::string &b) {
    const int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(files.begin(), files.end(), caseless);
  std::sort(dirs.begin(), dirs.end(), caseless);
  // Comparing the whole vectors checks order, completeness and the separation of the two kinds in
  // one step.
  EXPECT_EQ(listing.files, files);
  EXPECT_EQ(listing.folders, dirs);
}

}  // namespace
}  // namespace qntest
