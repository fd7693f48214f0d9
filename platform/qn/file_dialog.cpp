// WinFileDlg: the standard file dialog, a modal frame made of the standard
// controls that lets the user pick a file name below one host folder.
//
// The folder tree it shows is the host folder named by QN_FILEDLG_ROOT (the
// process's current folder when unset), standing for the drive root "C:\";
// the path line shows the current folder in that form, and the name handed
// back in szFullFile is a full Oryn name ("C:\sub\file.txt"). Nothing
// outside the tree is ever shown or handed back: ".." stops at the root,
// typed names are resolved against it, links leading out are left out.
// The dialog opens, creates and runs nothing; it only reads folders.
//
// What the user does:
//   - a click selects; a file selected fills the name field;
//   - a double click (or Enter) on a folder enters it, on ".." goes up,
//     on a file chooses it;
//   - Enter in the name field or OK: a pattern ("*.gif") filters the file
//     list, a folder name enters it, a file name chooses it (in open mode
//     it must exist, in save-as mode its folder must); names are found
//     with letters in either case, as Oryn finds them;
//   - Esc, Cancel or closing the frame cancels; Tab and Shift+Tab move the
//     focus through name field, files, folders, OK and Cancel.
// A choice that cannot be made (a full name of more than QN_MAXPATH - 1
// characters, a folder outside the tree, a missing file) is refused with
// the reason in the path line, and the dialog stays open.
//
// The modal loop runs on the calling thread: while it runs every other
// message of the thread's queue (paints, timers, posts, sends from other
// threads) is dispatched as usual, and the owner's top-level window is
// disabled. One dialog at a time per thread: a WinFileDlg from inside the
// loop is refused with QNERR_FILEDLG_ACTIVE. A root that does not exist or
// cannot be read fails with QNERR_FILEDLG_ROOT.
#include "qn/qn_file_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "builtin_classes.h"
#include "control_look.h"
#include "errors.h"
#include "file_dialog_folders.h"
#include "qn/qn_gpi.h"

namespace qn {
namespace filedlg {
namespace {

constexpr const char *kRootVariable = "QN_FILEDLG_ROOT";
constexpr LONG kDialogCx = 460;
constexpr LONG kDialogCy = 340;
constexpr USHORT kNameFieldLimit = 1024;  // more than fits, so that a long name is refused, not cut
constexpr size_t kMaxFullName = QN_MAXPATH - 1;

// Posted to the dialog's own queue when it ends, so that a loop waiting in
// WinGetMsg wakes even when the end came inside a message sent to it.
constexpr ULONG kWakeLoop = 0x0FF0;

constexpr const char *kTooLong = "The full name is too long (259 characters at most)";
constexpr const char *kNoFolder = "That folder is not available";
constexpr const char *kNoFile = "That file does not exist";
constexpr const char *kBadName = "That name cannot be used";
constexpr const char *kNoName = "Type a file name or a pattern";

enum class Mode { Open, SaveAs };

struct Session {
  explicit Session(FolderTree t) : tree(std::move(t)), folder(tree.root()) {}
  FolderTree tree;
  Mode mode = Mode::Open;
  std::string folder;         // resolved, inside the tree
  std::string pattern = "*";  // of the file list
  bool patternGiven = false;  // the name field shows the pattern after a move
  HWND frame = NULLHANDLE;
  HWND pathLine = NULLHANDLE;
  HWND folderList = NULLHANDLE;
  HWND fileList = NULLHANDLE;
  HWND nameField = NULLHANDLE;
  HWND ok = NULLHANDLE;
  HWND cancel = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
  bool done = false;
  bool wakePosted = false;
  LONG answer = DID_CANCEL;
  std::string chosen;
};

thread_local Session *openSession = nullptr;

std::string textOf(HWND hwnd) {
  const LONG n = WinQueryWindowTextLength(hwnd);
  std::string text(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
  text.resize(static_cast<size_t>(WinQueryWindowText(hwnd, n + 1, text.data())));
  return text;
}

std::string itemText(HWND list, LONG index) {
  const LONG n = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), MPVOID));
  if (n < 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  const LONG got =
      LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, n + 1), MPFROMP(text.data())));
  text.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
  return text;
}

std::optional<std::string> selectedText(HWND list) {
  const LONG i = LONGFROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
  if (i == LIT_NONE || i < 0) return std::nullopt;
  return itemText(list, i);
}

void setName(Session &s, const std::string &text) {
  WinSetWindowText(s.nameField, text.c_str());
  WinSendMsg(s.nameField, EM_SETSEL, MPFROM2SHORT(0, std::min<size_t>(text.size(), 0xFFFF)), MPVOID);
}

std::string nameAfterMove(const Session &s) { return s.patternGiven ? s.pattern : std::string(); }

void refuse(Session &s, const char *why) { WinSetWindowText(s.pathLine, why); }

void fillList(HWND list, const std::vector<std::string> &items, bool withUp) {
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  if (withUp) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(".."));
  for (const std::string &item : items)
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(item.c_str()));
}

// Shows a folder of the tree with the files that match the pattern.
void show(Session &s, std::string folder) {
  s.folder = std::move(folder);
  const Listing listing = list(s.tree, s.folder, s.pattern);
  fillList(s.folderList, listing.folders, s.folder != s.tree.root());
  fillList(s.fileList, listing.files, false);
  WinSetWindowText(s.pathLine, s.tree.orynPathOf(s.folder).c_str());
}

void finish(Session &s, LONG answer) {
  s.answer = answer;
  s.done = true;
  if (!s.wakePosted) s.wakePosted = WinPostQueueMsg(s.hmq, kWakeLoop, MPVOID, MPVOID) != FALSE;
}

std::string fullName(const Session &s, const std::string &folder, const std::string &name) {
  std::string full = s.tree.orynPathOf(folder);
  if (full.back() != '\\') full += '\\';
  return full + name;
}

void choose(Session &s, const std::string &folder, const std::string &name) {
  std::string full = fullName(s, folder, name);
  if (full.size() > kMaxFullName) {
    refuse(s, kTooLong);
    return;
  }
  s.chosen = std::move(full);
  finish(s, DID_OK);
}

// A name typed in the name field (or chosen in the file list): a pattern,
// a folder to enter or a file to choose, relative to the current folder.
void takeName(Session &s, const std::string &text) {
  if (text.empty()) {
    refuse(s, kNoName);
    return;
  }
  const OrynName name = parseName(text);
  const std::optional<std::string> folder =
      name.otherDrive ? std::nullopt : walk(s.tree, name.absolute ? s.tree.root() : s.folder, name.folders);
  if (!folder) {
    refuse(s, kNoFolder);
    return;
  }
  if (name.last.empty()) {
    show(s, *folder);
    setName(s, nameAfterMove(s));
    return;
  }
  if (hasWildcard(name.last)) {
    s.pattern = name.last;
    s.patternGiven = true;
    show(s, *folder);
    setName(s, s.pattern);
    return;
  }
  if (!isOrynName(name.last)) {
    refuse(s, kBadName);
    return;
  }
  const std::string last = spellingOf(*folder, name.last);
  if (fullName(s, *folder, last).size() > kMaxFullName) {
    refuse(s, kTooLong);
    return;
  }
  std::string resolved;
  switch (kindOf(s.tree, *folder, last, &resolved)) {
    case EntryKind::Folder:
      show(s, resolved);
      setName(s, nameAfterMove(s));
      return;
    case EntryKind::File:
      choose(s, *folder, last);
      return;
    case EntryKind::Missing:
      if (s.mode == Mode::SaveAs) {
        choose(s, *folder, last);
      } else {
        refuse(s, kNoFile);
      }
      return;
    case EntryKind::Outside:
      refuse(s, kNoFolder);
      return;
    case EntryKind::Other:
      refuse(s, kBadName);
      return;
  }
}

void enterFolder(Session &s, const std::string &item) {
  const std::optional<std::string> folder = walk(s.tree, s.folder, {item});
  if (!folder) {
    refuse(s, kNoFolder);
    return;
  }
  show(s, *folder);
}

void onControl(Session &s, USHORT id, USHORT code) {
  if (id == kFileListId && code == LN_SELECT) {
    if (const auto name = selectedText(s.fileList)) setName(s, *name);
  } else if (id == kFileListId && code == LN_ENTER) {
    const auto name = selectedText(s.fileList);
    takeName(s, name ? *name : textOf(s.nameField));
  } else if (id == kFolderListId && code == LN_ENTER) {
    if (const auto item = selectedText(s.folderList)) enterFolder(s, *item);
  }
}

// The keys a dialog answers before its controls see them: Esc, Enter
// (except in the lists, which answer it with LN_ENTER), Tab and Shift+Tab.
bool dialogKey(Session &s, const QMSG &q) {
  if (q.msg != WM_CHAR) return false;
  const USHORT fs = SHORT1FROMMP(q.mp1);
  if ((fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return false;
  if (q.hwnd != s.frame && !WinIsChild(q.hwnd, s.frame)) return false;
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  switch (SHORT2FROMMP(q.mp2)) {
    case VK_ESC:
      finish(s, DID_CANCEL);
      return true;
    case VK_NEWLINE:
    case VK_ENTER:
      if (focus == s.folderList || focus == s.fileList) return false;
      if (focus == s.cancel) {
        finish(s, DID_CANCEL);
      } else {
        takeName(s, textOf(s.nameField));
      }
      return true;
    case VK_TAB:
    case VK_BACKTAB: {
      const std::array<HWND, 5> order{s.nameField, s.fileList, s.folderList, s.ok, s.cancel};
      const bool back = SHORT2FROMMP(q.mp2) == VK_BACKTAB || (fs & KC_SHIFT);
      const auto at = std::find(order.begin(), order.end(), focus);
      size_t next = 0;
      if (at != order.end()) {
        const size_t i = static_cast<size_t>(at - order.begin());
        next = back ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
      }
      WinSetFocus(HWND_DESKTOP, order[next]);
      return true;
    }
    default:
      return false;
  }
}

MRESULT FileDialogWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto *s = static_cast<Session *>(WinQueryWindowPtr(hwnd, QWL_USER));
  switch (msg) {
    case WM_PAINT: {
      RECTL update{};
      if (const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update)) {
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all{};
        WinQueryWindowRect(hwnd, &all);
        look::fill(hps, all, look::systemRgb(SYSCLR_DIALOGBACKGROUND));
        WinEndPaint(hps);
      }
      return MRFROMLONG(0);
    }
    case WM_ERASEBACKGROUND:
      return MRFROMLONG(FALSE);
    case WM_COMMAND:
      if (s == nullptr) return MRFROMLONG(0);
      if (SHORT1FROMMP(mp1) == kOkButtonId) takeName(*s, textOf(s->nameField));
      if (SHORT1FROMMP(mp1) == kCancelButtonId) finish(*s, DID_CANCEL);
      return MRFROMLONG(0);
    case WM_CONTROL:
      if (s != nullptr) onControl(*s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return MRFROMLONG(0);
    case WM_CLOSE:
      if (s != nullptr) finish(*s, DID_CANCEL);
      return MRFROMLONG(0);
    case WM_DESTROY:
      if (s != nullptr && !s->done) finish(*s, DID_CANCEL);
      WinSetWindowPtr(hwnd, QWL_USER, nullptr);
      return MRFROMLONG(0);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// ---- building the dialog -------------------------------------------------------

HWND control(HWND client, PCSZ cls, PCSZ text, ULONG style, const RECTL &r, ULONG id, PVOID data = nullptr) {
  return WinCreateWindow(client, cls, text, style | WS_VISIBLE, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                         r.yTop - r.yBottom, client, HWND_TOP, id, data, nullptr);
}

// Lays the controls out in the client (origin at the bottom left): the
// path line and the list labels at the top, the two lists, the name row
// and the buttons at the bottom. False when one cannot be made.
bool makeControls(Session &s, HWND client, const FILEDLG &fd) {
  RECTL c{};
  WinQueryWindowRect(client, &c);
  constexpr LONG m = 8, lineCy = 18, fieldCy = 22, buttonCy = 26, buttonCx = 84, labelCx = 72;
  const LONG w = c.xRight;
  const LONG h = c.yTop;
  const LONG listCx = (w - 3 * m) / 2;
  const LONG nameY = m + buttonCy + m;
  const LONG listY = nameY + fieldCy + m;
  const LONG labelY = h - m - lineCy - 4 - lineCy;
  const ULONG label = SS_TEXT | DT_LEFT | DT_VCENTER;
  s.pathLine = control(client, WC_STATIC, "", label, RECTL{m, h - m - lineCy, w - m, h - m}, kPathLineId);
  const HWND foldersLabel = control(client, WC_STATIC, "Folders:", label,
                                    RECTL{m, labelY, m + listCx, labelY + lineCy}, kFoldersLabelId);
  const HWND filesLabel = control(client, WC_STATIC, "Files:", label,
                                  RECTL{2 * m + listCx, labelY, w - m, labelY + lineCy}, kFilesLabelId);
  s.folderList = control(client, WC_LISTBOX, "", 0, RECTL{m, listY, m + listCx, labelY - 2}, kFolderListId);
  s.fileList =
      control(client, WC_LISTBOX, "", 0, RECTL{2 * m + listCx, listY, w - m, labelY - 2}, kFileListId);
  const HWND nameLabel = control(client, WC_STATIC, "File name:", label,
                                 RECTL{m, nameY, m + labelCx, nameY + fieldCy}, kNameLabelId);
  ENTRYFDATA entry{sizeof(ENTRYFDATA), kNameFieldLimit, 0, 0};
  s.nameField = control(client, WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL,
                        RECTL{m + labelCx, nameY, w - m, nameY + fieldCy}, kNameFieldId, &entry);
  const char *okText = fd.pszOKButton != nullptr && *fd.pszOKButton ? fd.pszOKButton : "OK";
  s.ok = control(client, WC_BUTTON, okText, BS_PUSHBUTTON | BS_DEFAULT,
                 RECTL{m, m, m + buttonCx, m + buttonCy}, kOkButtonId);
  s.cancel = control(client, WC_BUTTON, "Cancel", BS_PUSHBUTTON,
                     RECTL{2 * m + buttonCx, m, 2 * m + 2 * buttonCx, m + buttonCy}, kCancelButtonId);
  return s.pathLine && foldersLabel && filesLabel && s.folderList && s.fileList && nameLabel && s.nameField &&
         s.ok && s.cancel;
}

// Where the dialog starts: the folder and name of szFullFile when they lie
// inside the tree (the root otherwise), with a pattern as the file filter.
void start(Session &s, const FILEDLG &fd) {
  const std::string initial(fd.szFullFile, strnlen(fd.szFullFile, sizeof fd.szFullFile));
  const OrynName name = parseName(initial);
  std::optional<std::string> folder;
  if (!name.otherDrive) folder = walk(s.tree, s.tree.root(), name.folders);  // relative: to the root
  std::string at = folder ? *folder : s.tree.root();
  std::string shown = name.last;
  if (hasWildcard(name.last)) {
    s.pattern = name.last;
    s.patternGiven = true;
  } else if (!name.last.empty() && folder) {
    std::string resolved;
    if (kindOf(s.tree, at, spellingOf(at, name.last), &resolved) == EntryKind::Folder) {
      at = resolved;
      shown.clear();
    }
  }
  show(s, at);
  setName(s, shown);
}

HWND topLevelOf(HWND hwnd) {
  while (hwnd != NULLHANDLE) {
    const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    if (parent == HWND_DESKTOP || parent == HWND_OBJECT || parent == NULLHANDLE) return hwnd;
    hwnd = parent;
  }
  return NULLHANDLE;
}

POINTL placeOf(const FILEDLG &fd, HWND ownerTop) {
  if (!(fd.fl & FDS_CENTER)) return POINTL{fd.x, fd.y};
  const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG screenCy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  SWP around{0, 0, 0, screenCx, screenCy, 0, 0, 0};
  if (ownerTop != NULLHANDLE && WinIsWindowVisible(ownerTop)) {
    SWP owner{};
    if (WinQueryWindowPos(ownerTop, &owner) && WinQueryWindow(ownerTop, QW_PARENT) == HWND_DESKTOP)
      around = owner;
  }
  const LONG x = around.x + (around.cx - kDialogCx) / 2;
  const LONG y = around.y + (around.cy - kDialogCy) / 2;
  return POINTL{std::clamp<LONG>(x, 0, std::max<LONG>(0, screenCx - kDialogCx)),
                std::clamp<LONG>(y, 0, std::max<LONG>(0, screenCy - kDialogCy))};
}

HWND fail(PFILEDLG pfild, ERRORID error) {
  pfild->lReturn = DID_ERROR;
  pfild->lSRC = static_cast<LONG>(error);
  setLastError(error);
  return NULLHANDLE;
}

bool isWindowArgument(HWND hwnd) {
  return hwnd == NULLHANDLE || hwnd == HWND_DESKTOP || WinIsWindow(0, hwnd);
}

// The dialog's own loop: everything but the dialog's keys is dispatched as
// the thread's main loop would. A WM_QUIT ends the dialog as a cancel and
// is put back for the main loop.
void runModal(Session &s, HAB hab, std::optional<QMSG> *quit) {
  QMSG q{};
  while (!s.done && WinIsWindow(hab, s.frame)) {
    if (!WinGetMsg(hab, &q, NULLHANDLE, 0, 0)) {
      *quit = q;
      finish(s, DID_CANCEL);
      break;
    }
    if (q.msg != kWakeLoop && !dialogKey(s, q)) WinDispatchMsg(hab, &q);
  }
  if (s.wakePosted) {
    while (WinPeekMsg(hab, &q, NULLHANDLE, kWakeLoop, kWakeLoop, PM_REMOVE)) {}
  }
}

}  // namespace
}  // namespace filedlg

WindowClass fileDialogClass() {
  return WindowClass{filedlg::kClientClass, filedlg::FileDialogWndProc, CS_CLIPCHILDREN, 4};
}

}  // namespace qn

using namespace qn;
using namespace qn::filedlg;

extern "C" HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (pfild == nullptr) {
    setLastError(QNERR_INVALID_PARAMETER);
    return NULLHANDLE;
  }
  if (injectedFault("WinFileDlg")) return fail(pfild, lastError());
  if (pfild->cbSize < sizeof(FILEDLG)) return fail(pfild, QNERR_INVALID_PARAMETER);
  if (!isWindowArgument(hwndParent) || !isWindowArgument(hwndOwner)) return fail(pfild, QNERR_INVALID_HWND);
  if (openSession != nullptr) return fail(pfild, QNERR_FILEDLG_ACTIVE);
  const char *rootSetting = std::getenv(kRootVariable);
  std::optional<FolderTree> tree = FolderTree::open(rootSetting != nullptr ? rootSetting : "");
  if (!tree) return fail(pfild, QNERR_FILEDLG_ROOT);

  Session s(std::move(*tree));
  s.mode = (pfild->fl & FDS_SAVEAS_DIALOG) ? Mode::SaveAs : Mode::Open;
  const char *title = pfild->pszTitle != nullptr && *pfild->pszTitle ? pfild->pszTitle
                      : s.mode == Mode::SaveAs                       ? "Save As"
                                                                     : "Open";
  ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  HWND client = NULLHANDLE;
  s.frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, title, 0, 0, 0, &client);
  if (s.frame == NULLHANDLE) return fail(pfild, lastError() ? lastError() : QNERR_CREATE_REFUSED);
  s.hmq = WinQueryQueueOfWindow(s.frame);
  const HWND ownerTop = hwndOwner == HWND_DESKTOP ? NULLHANDLE : topLevelOf(hwndOwner);
  const POINTL at = placeOf(*pfild, ownerTop);
  WinSetOwner(s.frame, ownerTop);
  WinSetWindowPos(s.frame, NULLHANDLE, at.x, at.y, kDialogCx, kDialogCy, SWP_MOVE | SWP_SIZE);
  if (!makeControls(s, client, *pfild)) {
    const ERRORID error = lastError() ? lastError() : QNERR_CREATE_REFUSED;
    WinDestroyWindow(s.frame);
    return fail(pfild, error);
  }
  WinSetWindowPtr(client, QWL_USER, &s);
  start(s, *pfild);

  openSession = &s;
  const bool ownerWasEnabled = ownerTop != NULLHANDLE && WinIsWindowEnabled(ownerTop);
  if (ownerWasEnabled) WinEnableWindow(ownerTop, FALSE);
  WinSetWindowPos(s.frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  WinSetFocus(HWND_DESKTOP, s.nameField);
  const HAB hab = WinQueryAnchorBlock(s.frame);
  std::optional<QMSG> quit;
  runModal(s, hab, &quit);

  // Hidden before the owner takes input again, so that the activation goes
  // back to the owner.
  const HWND dialog = s.frame;
  if (WinIsWindow(hab, dialog)) {
    WinShowWindow(dialog, FALSE);
    WinSetWindowPtr(client, QWL_USER, nullptr);
  }
  if (ownerWasEnabled) WinEnableWindow(ownerTop, TRUE);
  if (WinIsWindow(hab, dialog)) WinDestroyWindow(dialog);
  openSession = nullptr;
  if (quit) WinPostQueueMsg(s.hmq, WM_QUIT, quit->mp1, quit->mp2);

  pfild->lReturn = s.answer;
  pfild->lSRC = 0;
  if (s.answer == DID_OK) {
    std::memcpy(pfild->szFullFile, s.chosen.c_str(), s.chosen.size() + 1);
  }
  return dialog;
}
