// The frame peer and what every top-level window shares with it (frames,
// dialogs and plain windows): the creation of the four windows behind one
// (frame, client, canvas and the optional warning strip), the insets, the
// frame's subclass procedure and the client's window procedure, the list of
// live top-level windows, and the accelerator table that hands five system
// keys to Java.
#pragma once

#include <cstdint>

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "velk/awt_records.h"
#include "velk/java_records.h"

// Create flags (FCF_) of the three top-level peers; internalFrameCreate adds
// FCF_NOBYTEALIGN, and FCF_TASKLIST for a window without an owner.
#define AWT_FRAME_CREATE_FLAGS 0x403Bu   // title bar, system menu, size border, min and max, icon
#define AWT_DIALOG_CREATE_FLAGS 0x200Bu  // title bar, system menu, size border, no move with owner
#define AWT_WINDOW_CREATE_FLAGS 0x2000u  // no move with owner: no decoration at all

// Window text of the warning strip: yellow, one font line high.
#define AWT_WARNING_BACKGROUND 0x00FFFF00u
#define AWT_WARNING_STYLE 0x0501u  // SS_TEXT | DT_CENTER | DT_VCENTER

// What internalFrameCreate is given by the create requests.
typedef struct FrameCreateData {
  HObject *parent;              // the parent peer, or null
  HObject *target;              // the Java Frame, Dialog or Window
  ULONG flCreate;               // FCF_ flags of the peer
  JavaField<intptr_t> *ppData;  // where the record's address goes: the peer's pData field
  HObject *warningString;       // the target's warningString (java.lang.String), or null
  ULONG objectType;             // OBJTYPE_FRAME or OBJTYPE_WINDOW
  const char *exception;        // out: the Java exception class to raise, or null
} FrameCreateData;

// velk.awt.oryn.MFramePeer; MDialogPeer and MWindowPeer lay out the same.
typedef struct Classvelk_awt_oryn_MFramePeer {
  Classvelk_awt_oryn_MComponentPeer component;
  JavaField<HObject *> insets;  // java.awt.Insets, kept up to date by setInsets
} Classvelk_awt_oryn_MFramePeer;

// java.awt.Window: a Component, a Container, then its own field.
typedef struct Classjava_awt_Window {
  Classjava_awt_Component component;
  JavaField<intptr_t> ncomponents;
  JavaField<HObject *> componentArray;  // java.awt.Component[]
  JavaField<HObject *> layoutMgr;
  JavaField<HObject *> warningString;  // java.lang.String or null
} Classjava_awt_Window;

// java.awt.Dialog: a Window, then its own fields.
typedef struct Classjava_awt_Dialog {
  Classjava_awt_Window window;
  HObject *title;  // java.lang.String or null
  intptr_t resizable;
  intptr_t modal;
} Classjava_awt_Dialog;

// The frame record that holds fd.
inline ComponentData *frameRecordOf(FrameData *fd) {
  return reinterpret_cast<ComponentData *>(reinterpret_cast<char *>(fd) - offsetof(FrameRecord, fd));
}

extern "C" {

// FALSE until the first top-level window is made.
extern BOOL frameInitialised;
// Guards frameList; made at the first creation.
extern HMTX frameListLock;
// The live top-level windows, newest first.
extern FrameData *frameList;
// The system accelerator table with F1, F10, Shift+F1, Shift+F9 and
// Shift+F10 turned into the commands 0x8001 to 0x8005; null when the
// system table could not be copied.
extern HACCEL javaAccelTable;

// Makes a top-level window for p->target and stores its record at
// p->ppData; failures are named in p->exception.
void internalFrameCreate(FrameCreateData *p);
// Recomputes the insets of a frame record from its frame and client
// windows, into the record and the target's peer's Insets object.
void setInsets(ComponentData *cd);
// The subclass procedure of every top-level frame window.
MRESULT FrameSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Procedure of the client window class "awtTdwClass".
MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The message loop got WM_QUIT: the newest top-level window is asked to close.
void wm_quitReceived(void);

// The requests the three top-level peers share; each answers the Java
// exception class to raise, or null.
// create: internalFrameCreate for self's target with these flags and type.
const char *createTopLevel(HObject *self, HObject *parent, ULONG flCreate, ULONG objectType);
// setInsets: recomputes the insets of self's frame record and copies them
// into insets when it is not null.
void setInsetsRequest(HObject *self, HObject *insets);
// pSetTitle: the title as the frame window's text.
const char *setTitleRequest(HObject *self, HObject *title);
// setResizable: whether the user may change the size.
const char *setResizableRequest(HObject *self, intptr_t resizable);

}  // extern "C"
