// The file dialog peer: the window system's standard file dialog for a Java
// FileDialog. The record keeps the settings (mode, title, directory, file
// name or pattern) and has no window; pShow runs the modal dialog on the
// server thread and calls the peer back there, at once, with the chosen
// full path (handleSelected) or without one (handleCancel). pCreate,
// setDirectory and setFile run on the calling Java thread under the server
// lock and touch only the record.
#include <cstdint>
#include <cstring>

#include "qn/qn.h"
#include "velk/awt_diag.h"
#include "velk/awt_filedialog.h"
#include "velk/awt_font.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_requests.h"
#include "velk/awt_text.h"
#include "velk/libstubs.h"

namespace {

constexpr const char *kComponentPeerClass = "velk/awt/oryn/MComponentPeer";
constexpr size_t kFullFileRoom = QN_MAXPATH - 1;

// Whether obj is a component peer, so that its pData may be read: the
// parent comes in as a plain Object.
bool isComponentPeer(HObject *obj) {
  if (obj == nullptr || unhand(obj) == nullptr) return false;
  for (const ClassClass *cls = obj_classblock(obj); cls != nullptr; cls = cls->superclass)
    if (cls->name != nullptr && std::strcmp(cls->name, kComponentPeerClass) == 0) return true;
  return false;
}

// An allocated copy of a constant text; null without memory.
char *ownedCopy(const char *text) {
  const size_t n = std::strlen(text) + 1;
  char *copy = static_cast<char *>(awtAlloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

// A Java string in the window system's code page; null for a null string
// and, with OutOfMemoryError signalled, when there is no memory.
char *convertedOrNull(HObject *string) {
  if (string == nullptr) return nullptr;
  char *text = qnTextOf(string);
  if (text == nullptr) AwtSignal("java/lang/OutOfMemoryError", nullptr);
  return text;
}

// Replaces an owned string field of the record with the converted argument
// (null when there was no memory); a null argument changes nothing.
void replaceField(FileDialogData *fd, char *FileDialogData::*field, HObject *string) {
  if (fd == nullptr || string == nullptr) return;
  char *text = convertedOrNull(string);
  awtFree(fd->*field);
  fd->*field = text;
}

// Calls the peer of the dialog's target back on this (the server) thread;
// an exception its Java code leaves is reported and cleared here.
void reportOutcome(const AwtTrace &awt_trace_, HObject *target, const FILEDLG &dlg) {
  HObject *peer = target != nullptr ? unhandAs<Classjava_awt_Component>(target)->peer.load() : nullptr;
  if (peer == nullptr) {
    AWT_TRACE("No peer to report to");
    return;
  }
  ExecEnv *ee = EE();
  if (dlg.lReturn == DID_OK) {
    char chosen[QN_MAXPATH];
    std::memcpy(chosen, dlg.szFullFile, sizeof chosen);
    chosen[kFullFileRoom] = '\0';
    AWT_TRACE("Selected file=%s", chosen);
    HObject *path = javaStringOfQnText(chosen, static_cast<int>(std::strlen(chosen)));
    if (path != nullptr)
      execute_java_dynamic_method(ee, peer, "handleSelected", "(Ljava/lang/String;)V", path);
  } else {
    AWT_TRACE("Cancelled, lReturn=%li", static_cast<long>(dlg.lReturn));
    execute_java_dynamic_method(ee, peer, "handleCancel", "()V");
  }
  ExecEnv *current = EE();
  if (current != nullptr && exceptionOccurred(current)) {
    AWT_TRACE("Exception occurred!");
    exceptionDescribe(current);
    exceptionClear(current);
  }
}

}  // namespace

FileDialogData *fileDialogRecordOfPeer(HObject *peer) {
  ComponentData *cd = recordOfPeer(peer);
  return cd != nullptr && cd->objectType == OBJTYPE_FILEDIALOG ? reinterpret_cast<FileDialogData *>(cd)
                                                               : nullptr;
}

const char *setFileDialogTitle(FileDialogData *fd, HObject *title) {
  AWT_ENTRY(AWT_MASK_NATIVE, "fd=%p,title=%p", static_cast<void *>(fd), P(title));
  if (title == nullptr) {
    AWT_EXIT_VOID(2);
    return "java/lang/NullPointerException";
  }
  char *text = qnTextOf(title);
  if (text == nullptr) {
    AWT_EXIT_VOID(3);
    return "java/lang/OutOfMemoryError";
  }
  AWT_TRACE("new title=%s", text);
  awtFree(fd->title);
  fd->title = text;
  AWT_EXIT_VOID(1);
  return nullptr;
}

void composeFullFile(const char *directory, const char *file, char (&out)[QN_MAXPATH]) {
  size_t n = 0;
  if (directory != nullptr) {
    n = strnlen(directory, kFullFileRoom);
    std::memcpy(out, directory, n);
  }
  if (n > 0 && out[n - 1] != '\\' && n < kFullFileRoom) out[n++] = '\\';
  if (file != nullptr) {
    const size_t m = strnlen(file, kFullFileRoom - n);
    std::memcpy(out + n, file, m);
    n += m;
  }
  out[n] = '\0';
}

extern "C" {

void velk_awt_oryn_MFileDialogPeer_pCreate(HObject *self, HObject *parent, long mode, HObject *title,
                                           HObject *file) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,parent=%p,mode=%li,title=%p,file=%p", P(self), P(parent), mode,
            P(title), P(file));
  AwtServerLock lock;
  if (!lock.held()) {
    AWT_EXIT_VOID(2);
    return;
  }
  // A parent that is no component peer has no record to own the dialog either.
  ComponentData *owner = isComponentPeer(parent) ? recordOfPeer(parent) : nullptr;
  if (self == nullptr || owner == nullptr) {
    AwtSignal("java/lang/NullPointerException", nullptr);
    AWT_EXIT_VOID(3);
    return;
  }
  Classvelk_awt_oryn_MFileDialogPeer *peer = unhandAs<Classvelk_awt_oryn_MFileDialogPeer>(self);
  FileDialogData *fd = static_cast<FileDialogData *>(awtAlloc(sizeof(FileDialogData)));
  if (fd == nullptr) AwtSignal("java/lang/OutOfMemoryError", nullptr);
  peer->component.pData = reinterpret_cast<intptr_t>(fd);
  const HWND hwndOwner = getClient(owner);

  char *titleText = qnTextOf(title);
  if (titleText == nullptr) {
    AwtSignal("java/lang/OutOfMemoryError", nullptr);
    titleText = ownedCopy("");
  }
  char *fileText = file != nullptr && javaStringLength(file) > 0 ? convertedOrNull(file) : nullptr;
  if (fileText == nullptr) fileText = ownedCopy(mode == 0 ? "*.*" : "");

  if (fd == nullptr) {
    awtFree(titleText);
    awtFree(fileText);
    AWT_EXIT_VOID(4);
    return;
  }
  fd->cd.objectType = OBJTYPE_FILEDIALOG;
  fd->cd.hjava = peer->component.target;
  fd->hwndOwner = hwndOwner;
  fd->mode = static_cast<LONG>(mode);
  fd->title = titleText;
  fd->file = fileText;
  AWT_TRACE("title=%s, file=%s, owner=%p", titleText != nullptr ? titleText : "",
            fileText != nullptr ? fileText : "", asPointer(hwndOwner));
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MFileDialogPeer_setDirectory(HObject *self, HObject *dir) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,dir=%p", P(self), P(dir));
  AwtServerLock lock;
  if (lock.held()) replaceField(fileDialogRecordOfPeer(self), &FileDialogData::directory, dir);
  AWT_EXIT_VOID(1);
}

void velk_awt_oryn_MFileDialogPeer_setFile(HObject *self, HObject *file) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,file=%p", P(self), P(file));
  AwtServerLock lock;
  if (lock.held()) replaceField(fileDialogRecordOfPeer(self), &FileDialogData::file, file);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFileDialogPeer_pShow(Dvelk_awt_oryn_MFileDialogPeer_pShow *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  FileDialogData *fd = fileDialogRecordOfPeer(block->self);
  if (fd == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  // The dialog's modal loop serves this thread's messages, a second pShow
  // of the same dialog among them: it does nothing while the first runs.
  if (fd->showing) {
    AWT_TRACE("File dialog is shown already");
    AWT_EXIT_VOID(3);
    return;
  }
  FILEDLG dlg{};
  dlg.cbSize = sizeof dlg;
  dlg.fl = FDS_CENTER | (fd->mode == 0 ? FDS_OPEN_DIALOG : FDS_SAVEAS_DIALOG);
  char noTitle[] = "";
  dlg.pszTitle = fd->title != nullptr ? fd->title : noTitle;
  composeFullFile(fd->directory, fd->file, dlg.szFullFile);
  AWT_TRACE("Initial file=%s", dlg.szFullFile);
  HObject *const target = fd->cd.hjava;
  const HWND owner = fd->hwndOwner;
  fd->showing = TRUE;
  if (WinFileDlg(HWND_DESKTOP, owner, &dlg) == NULLHANDLE) QN_ERROR();
  // Found again through the peer: nothing of the record is kept across the
  // dialog's modal loop.
  if (FileDialogData *now = fileDialogRecordOfPeer(block->self)) now->showing = FALSE;
  reportOutcome(awt_trace_, target, dlg);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFileDialogPeer_pHide(Dvelk_awt_oryn_MFileDialogPeer_pHide *block) {
  // The dialog is modal and gone before pShow returns: nothing to hide.
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_EXIT_VOID(1);
}

}  // extern "C"
