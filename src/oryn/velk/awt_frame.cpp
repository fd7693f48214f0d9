// The frame peer, and the top-level machinery that dialogs and plain windows
// share with it: a standard frame window (title bar, system menu, buttons and
// border by its create flags) with a client window of "awtTdwClass", inside
// it a canvas that holds the Java components, and along the bottom edge,
// when the target has a warning string, a yellow text strip.
//
// The frame reports its moves, sizes and minimising to Java, writing the
// new bounds into the target first; the canvas reports the close requests
// that reach the client. Five system keys are taken out of the system's
// hands by an edited accelerator table, so that Java sees them as keys.
#include "velk/awt_frame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "kovai/kovai.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_canvas.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_menu.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/awt_peers.h"
#include "velk/awt_requests.h"
#include "velk/awt_text.h"
#include "velk/awt_toolkit.h"
#include "velk/java_records.h"
#include "velk/libstubs.h"

namespace {

// The frame record of a top-level peer, or null.
ComponentData *frameRecordOfPeer(HObject *peer) {
  // The type test is what lets callers use frameDataOf on the result: a peer whose record belongs
  // to some other kind of component gives null, just as a peer without a record does.
  ComponentData *cd = recordOfPeer(peer);
  return cd != nullptr && isFrameRecord(cd) ? cd : nullptr;
}

// Null when the record has no Java object, so the result is tested before a field of the target is
// read or written.
Classjava_awt_Component *targetOf(const ComponentData *cd) {
  return cd->hjava == nullptr ? nullptr : unhandAs<Classjava_awt_Component>(cd->hjava);
}

// Guards frameList and the next links of its records. The wait has no time limit, and a failed
// request is reported before the caller goes on. The semaphore is made by the first call of
// internalFrameCreate, so nothing may lock the list before frameInitialised is set.
void lockFrameList() {
  const APIRET rc = DosRequestMutexSem(frameListLock, SEM_INDEFINITE_WAIT);
  if (rc != NO_ERROR) ORYN_ERROR(rc);
}

void unlockFrameList() { RELEASE_MUTEX(frameListLock); }

// ---- the accelerator table --------------------------------------------------------

// The entries of the system table that Java takes over: found with these
// flags, they become plain keys of the given command.
struct AccelEdit {
  USHORT key;
  // Compared for equality with the whole flag word of an entry, so an entry with one flag more or
  // less is left alone.
  USHORT fsFound;
  USHORT fsNew;
  USHORT cmd;
  const char *trace;
};
// The shifted and unshifted forms of a key are separate rows: F10 and shift+F10 differ in AF_SHIFT
// alone. The new flags drop AF_HELP or AF_SYSCOMMAND but keep AF_SHIFT, so the shifted key stays
// distinct from the plain one.
constexpr AccelEdit kAccelEdits[] = {
    {VK_F1, AF_VIRTUALKEY | AF_HELP, AF_VIRTUALKEY, 0x8001, "VK_F1 modified"},
    {VK_F10, AF_VIRTUALKEY | AF_SYSCOMMAND, AF_VIRTUALKEY, 0x8002, "VK_F10 modified"},
    {VK_F1, AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, AF_VIRTUALKEY | AF_SHIFT, 0x8003,
     "shift+VK_F1 modified"},
    {VK_F9, AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, AF_VIRTUALKEY | AF_SHIFT, 0x8004,
     "shift+VK_F9 modified"},
    {VK_F10, AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, AF_VIRTUALKEY | AF_SHIFT, 0x8005,
     "shift+VK_F10 modified"},
};

// Copies the system's accelerator table, edits the copy and makes a new table from it, whose
// handle goes to javaAccelTable; the system's own table is not changed. When the table cannot be
// read or memory is short, javaAccelTable keeps its null handle.
void makeJavaAccelTable(ULONG mask) {
  const HACCEL system = WinQueryAccelTable(serverHab(), NULLHANDLE);
  if (system == NULLHANDLE) {
    QN_ERROR();
    return;
  }
  // With no buffer the call answers with the size in bytes. A size smaller than the fixed part in
  // front of the entries cannot be a table and is treated as a failure.
  const ULONG cb = WinCopyAccelTable(system, nullptr, 0);
  if (cb < offsetof(ACCELTABLE, aaccel)) {
    QN_ERROR();
    return;
  }
  auto *table = static_cast<ACCELTABLE *>(awtAlloc(cb));
  if (table == nullptr) return;
  const ULONG copied = WinCopyAccelTable(system, table, cb);
  AWT_TRACE_MASK(mask, "System accelerator table handle=%p", asPointer(system));
  // Only the entries that were copied are looked at, whatever the count says.
  const ULONG room = copied >= offsetof(ACCELTABLE, aaccel)
                         ? (copied - static_cast<ULONG>(offsetof(ACCELTABLE, aaccel))) / sizeof(ACCEL)
                         : 0;
  // The cut count also goes to WinCreateAccelTable below. If the header says 25 entries but the
  // copied bytes hold 20, the loop and the new table both stop at 20. The cast loses nothing,
  // since room is then smaller than a count that already fits a USHORT.
  if (table->cAccel > room) table->cAccel = static_cast<USHORT>(room);
  for (USHORT i = 0; i < table->cAccel; ++i) {
    ACCEL &a = table->aaccel[i];
    for (const AccelEdit &e : kAccelEdits) {
      // Key and flags must both match. After an edit the inner loop ends, so an entry is changed
      // once at most.
      if (a.key != e.key || a.fs != e.fsFound) continue;
      a.fs = e.fsNew;
      a.cmd = e.cmd;
      AWT_TRACE_MASK(mask, "%s", e.trace);
      break;
    }
  }
  javaAccelTable = WinCreateAccelTable(serverHab(), table);
  if (javaAccelTable == NULLHANDLE) QN_ERROR();
  AWT_TRACE_MASK(mask, "Java accelerator table handle=%p", asPointer(javaAccelTable));
  awtFree(table);
}

// ---- the warning strip ---------------------------------------------------------------

// The static text along the bottom of the client; 0 when there is none.
HWND makeWarningWindow(HWND client, HObject *warningString, const char **exception, ULONG mask) {
  // The text is copied into a buffer of its own, converted there, given to the window and freed at
  // the end. A negative length counts as zero for the allocation, which leaves room for the
  // closing zero byte.
  const int length = javaStringLength(warningString);
  char *text = static_cast<char *>(awtAlloc(static_cast<size_t>(length < 0 ? 0 : length) + 1));
  if (text == nullptr) {
    *exception = "java/lang/OutOfMemoryError";
    return NULLHANDLE;
  }
  javaString2CString(warningString, text, length + 1);
  // The conversion works in the buffer itself, so it has to come before the window is created from
  // the text.
  java2qn(text);
  AWT_TRACE_MASK(mask, "warning string=%s", text);
  // Created without a size, because the height depends on the font, which can be asked for once
  // the window exists. The width stays zero until clientSized stretches the strip across the
  // client.
  const HWND warning = WinCreateWindow(client, WC_STATIC, text, AWT_WARNING_STYLE, 0, 0, 0, 0, NULLHANDLE,
                                       HWND_TOP, 0, nullptr, nullptr);
  if (warning == NULLHANDLE) {
    QN_ERROR();
  } else {
    // The colour is passed as three bytes, lowest first: a value such as 0x00FFFF00 would be split
    // into 00, FF, FF.
    BYTE yellow[3] = {AWT_WARNING_BACKGROUND & 0xFF, (AWT_WARNING_BACKGROUND >> 8) & 0xFF,
                      (AWT_WARNING_BACKGROUND >> 16) & 0xFF};
    if (!WinSetPresParam(warning, PP_BACKGROUNDCOLOR, sizeof yellow, yellow)) QN_ERROR();
    // Zeroed beforehand, so that a failed paint or font query gives the strip a height of 0
    // instead of a stray number.
    FONTMETRICS fm{};
    RECTL rcl{};
    const HPS hps = WinBeginPaint(warning, NULLHANDLE, &rcl);
    if (hps == NULLHANDLE) {
      QN_ERROR();
    } else {
      if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) QN_ERROR();
      if (!WinEndPaint(hps)) QN_ERROR();
    }
    if (!WinSetWindowPos(warning, HWND_TOP, 0, 0, 0, fm.lMaxBaselineExt, SWP_SIZE | SWP_MOVE | SWP_ZORDER))
      QN_ERROR();
    if (!WinShowWindow(warning, TRUE)) QN_ERROR();
  }
  awtFree(text);
  return warning;
}

// ---- the cursor table -------------------------------------------------------------------

struct CursorShape {
  LONG cursorType;
  LONG sptr;  // 0: one of the library's own pointers
  // The address of the handle, not the handle itself: setCursor reads it when the cursor is asked
  // for, so a pointer loaded after this table was built is still found.
  HPOINTER *own;
  const char *trace;
};
// Looked up by cursorType, so the order of the rows does not matter, but a number may appear once
// only. Opposite edges and corners share a shape: 4 and 7, the south-west and north-east corners,
// lie on the same diagonal.
const CursorShape kCursorShapes[] = {
    {0, SPTR_ARROW, nullptr, "Default cursor"}, {1, 0, &awtptr1, "Cross hair cursor"},
    {2, SPTR_TEXT, nullptr, "Text cursor"},     {3, SPTR_WAIT, nullptr, "Wait cursor"},
    {4, SPTR_SIZENESW, nullptr, "NESW cursor"}, {7, SPTR_SIZENESW, nullptr, "NESW cursor"},
    {5, SPTR_SIZENWSE, nullptr, "NWSE cursor"}, {6, SPTR_SIZENWSE, nullptr, "NWSE cursor"},
    {8, SPTR_SIZENS, nullptr, "NS cursor"},     {9, SPTR_SIZENS, nullptr, "NS cursor"},
    {10, SPTR_SIZEWE, nullptr, "WE cursor"},    {11, SPTR_SIZEWE, nullptr, "WE cursor"},
    {12, 0, &awtptr2, "Hand cursor"},           {13, SPTR_MOVE, nullptr, "Move cursor"},
};

HPOINTER systemPointer(LONG sptr) {
  HPOINTER p = WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE);
  if (p == NULLHANDLE) {
    // A frame's pointer is never null (a null one would hide the pointer
    // over its canvases): reported, and asked once more.
    QN_ERROR();
    p = WinQuerySysPointer(HWND_DESKTOP, sptr, FALSE);
  }
  return p;
}

// ---- the subclass procedure's parts ------------------------------------------------------------

void frameDestroyed(HWND hwnd, ComponentData *cd, ULONG mask) {
  // Runs before the frame's former procedure sees WM_DESTROY, while the window and its owner can
  // still be queried. It undoes what ties the window to others, then takes the record out of the
  // places that lead to it, and frees it last. The caller must drop its own pointer to the record
  // afterwards.
  FrameData *fd = frameDataOf(cd);
  // A modal window's owner is enabled again here; without this it would go on refusing input after
  // the window is gone.
  if (fd->modal) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner != NULLHANDLE && owner != hwnd && !WinEnableWindow(owner, TRUE)) QN_ERROR();
  }
  // What this frame owns lives on without an owner.
  const HENUM henum = WinBeginEnumWindows(HWND_DESKTOP);
  if (henum == NULLHANDLE) {
    QN_ERROR();
  } else {
    while (const HWND w = WinGetNextWindow(henum)) {
      if (WinQueryWindow(w, QW_OWNER) != hwnd) continue;
      AWT_TRACE_MASK(mask, "Disowning window hwnd=%p", asPointer(w));
      if (!WinSetOwner(w, NULLHANDLE)) QN_ERROR();
    }
    if (!WinEndEnumWindows(henum)) QN_ERROR();
  }
  // Cleared before the record is freed, so that a message still to come for this window does not
  // find a pointer to released memory.
  if (!WinSetWindowPtr(hwnd, 0, nullptr)) QN_ERROR();
  lockFrameList();
  // Walks the addresses of the links, not the records, so the first record needs no special case:
  // when fd is the head, *link is frameList itself. A record that is not in the list leaves it
  // unchanged.
  for (FrameData **link = &frameList; *link != nullptr; link = &(*link)->next) {
    if (*link == fd) {
      *link = fd->next;
      break;
    }
  }
  unlockFrameList();
  // The peer has to let go of the record while it still exists, so this precedes the free. The
  // block was allocated as one FrameRecord and is released through its cd part, which takes fd
  // with it; that works as long as cd is the first member of FrameRecord.
  ForgetPeerRecord(cd);
  awtFree(cd);
}

// Java's position of a frame: its left edge, and its top edge measured from
// the top of the screen.
void javaPositionOf(HWND hwnd, const SWP &swp, LONG *x, LONG *y) {
  *x = swp.x;
  *y = cnvY(hwnd, swp.y);
}

// Called after the former procedure has dealt with the change. Moves are reported for records of
// type OBJTYPE_FRAME alone, sizes for the other top-level kinds too. Bounds that the target
// already holds are not reported, so a change Java has already recorded does not come back to it
// as news.
void positionChanged(HWND hwnd, ComponentData *cd, const SWP *swp, ULONG mask) {
  Classjava_awt_Component *target = targetOf(cd);
  if (swp == nullptr || target == nullptr) return;
  if ((swp->fl & SWP_MOVE) && cd->objectType == OBJTYPE_FRAME) {
    LONG nX = 0, nY = 0;
    javaPositionOf(hwnd, *swp, &nX, &nY);
    if (nX != target->x || nY != target->y) {
      target->x = nX;
      target->y = nY;
      // The record keeps what is on the screen as well, so that a reshape
      // back to the bounds before the user's move is not taken for none.
      cd->dimensions.x = nX;
      cd->dimensions.y = nY;
      AWT_TRACE_MASK(mask, "nX=%li,nY=%li", (long)nX, (long)nY);
      report(cd, "handleMoved", "(II)V", {nX, nY});
    }
  }
  if (swp->fl & SWP_SIZE) {
    // The insets are brought up to date before handleResize, so that Java code laying out its
    // components in response finds the borders that go with the new size.
    setInsets(cd);
    SWP now{};
    // The position is asked for afresh instead of taken from swp, because the size branch also
    // needs the place of the window, and swp's flags may announce a size alone.
    if (!WinQueryWindowPos(hwnd, &now)) QN_ERROR();
    // A minimised window's size is kept out of the target and the record, so both still hold the
    // bounds from before it was minimised.
    if ((now.cx != target->width || now.cy != target->height) && !(now.fl & SWP_MINIMIZE)) {
      LONG nX = 0, nY = 0;
      // A new height changes Java's y even when the window's bottom edge stays put. On a screen
      // 768 high, a frame at y 100 that grows from 300 to 400 goes from a Java y of 368 to 268.
      javaPositionOf(hwnd, now, &nX, &nY);
      target->x = nX;
      target->y = nY;
      AWT_TRACE_MASK(mask, "nX=%li,nY=%li", (long)nX, (long)nY);
      target->width = now.cx;
      target->height = now.cy;
      cd->dimensions = {nX, nY, now.cx, now.cy};
      AWT_TRACE_MASK(mask, "nW=%li,nH=%li", (long)now.cx, (long)now.cy);
      report(cd, "handleResize", "(II)V", {now.cx, now.cy});
    }
  }
}

// WM_MINMAXFRAME arrives before the change takes place, so the window's present state tells what
// it is leaving. Going from maximised to normal size reports nothing, since the frame was not
// minimised.
void minMaxFrame(HWND hwnd, ComponentData *cd, const SWP *swp) {
  if (swp == nullptr) return;
  if (swp->fl & SWP_MINIMIZE) {
    report(cd, "handleIconify", "()V", {});
  } else if (swp->fl & (SWP_RESTORE | SWP_MAXIMIZE)) {
    // Sent before the change: the frame still shows how it was.
    SWP now{};
    if (!WinQueryWindowPos(hwnd, &now)) QN_ERROR();
    if (now.fl & SWP_MINIMIZE) report(cd, "handleDeiconify", "()V", {});
  }
}

// The canvas takes over the frame's colours and font; the warning strip its font.
void presParamChanged(ComponentData *cd, ULONG id) {
  // Other presentation parameters stay with the frame alone.
  if (id != PP_BACKGROUNDCOLOR && id != PP_FOREGROUNDCOLOR && id != PP_FONTNAMESIZE) return;
  const FrameData *fd = frameDataOf(cd);
  BYTE value[128];
  ULONG found = 0;
  const ULONG cb = WinQueryPresParam(cd->hwnd, id, 0, &found, sizeof value, value, 0);
  // Nothing was returned for this parameter, so the canvas and the strip keep what they have.
  if (cb == 0) return;
  if (fd->hwndCanvas != NULLHANDLE && !WinSetPresParam(fd->hwndCanvas, id, cb, value)) QN_ERROR();
  if (id == PP_FONTNAMESIZE && fd->hwndWarning != NULLHANDLE &&
      !WinSetPresParam(fd->hwndWarning, id, cb, value))
    QN_ERROR();
}

// With the smallest and largest tracking size both set to the present size, dragging the border
// cannot change it. This has to run after the former procedure has filled in the tracking record,
// or its values would replace these.
void fixTrackingSize(HWND hwnd, const ComponentData *cd, MPARAM mp2) {
  if (frameDataOf(const_cast<ComponentData *>(cd))->resizable) return;
  auto *ti = static_cast<TRACKINFO *>(PVOIDFROMMP(mp2));
  if (ti == nullptr) return;
  SWP swp{};
  if (!WinQueryWindowPos(hwnd, &swp)) QN_ERROR();
  ti->ptlMinTrackSize = POINTL{swp.cx, swp.cy};
  ti->ptlMaxTrackSize = POINTL{swp.cx, swp.cy};
}

// ---- the client's parts -------------------------------------------------------------------------

void clientSized(HWND hwnd, MPARAM mp1, ULONG mask) {
  // Shares the client between strip and canvas; y counts from the bottom. With a client of 400 by
  // 300 and a strip 20 high, the strip gets 400 by 20 at y 0 and the canvas 400 by 280 at y 20.
  // Without a strip the canvas fills the client. Sizes that arrive before the record is attached
  // to the client are passed over.
  const SWP *swp = static_cast<const SWP *>(PVOIDFROMMP(mp1));
  ComponentData *cd = liveRecordOf(hwnd);
  if (swp == nullptr || !(swp->fl & SWP_SIZE) || cd == nullptr || !isFrameRecord(cd)) return;
  const FrameData *fd = frameDataOf(cd);
  SWP client{};
  if (!WinQueryWindowPos(hwnd, &client)) QN_ERROR();
  LONG warningCy = 0;
  if (fd->hwndWarning != NULLHANDLE) {
    AWT_TRACE_MASK(mask, "Sizing warning window...");
    SWP warning{};
    if (!WinQueryWindowPos(fd->hwndWarning, &warning)) QN_ERROR();
    // The strip keeps the height that makeWarningWindow took from its font; its width alone
    // follows the client.
    warningCy = warning.cy;
    if (!WinSetWindowPos(fd->hwndWarning, NULLHANDLE, 0, 0, client.cx, warningCy, SWP_SIZE | SWP_MOVE))
      QN_ERROR();
    if (!WinInvalidateRect(fd->hwndWarning, nullptr, FALSE)) QN_ERROR();
  }
  if (fd->hwndCanvas != NULLHANDLE && !WinSetWindowPos(fd->hwndCanvas, NULLHANDLE, 0, warningCy, client.cx,
                                                       client.cy - warningCy, SWP_SIZE | SWP_MOVE))
    QN_ERROR();
}

}  // namespace

extern "C" {

// Set once the list semaphore and the accelerator table have been dealt with. wm_quitReceived
// tests it before it locks the list.
BOOL frameInitialised = FALSE;
HMTX frameListLock = NULLHANDLE;
// Newest frame first, linked through next. A record joins in internalFrameCreate and leaves in
// frameDestroyed, both under frameListLock.
FrameData *frameList = nullptr;
// A single table made with the first frame and set on each frame that internalFrameCreate makes.
HACCEL javaAccelTable = NULLHANDLE;

// Builds the windows from the outside in, fills the record, and only then attaches it to the
// windows and puts FrameSubClassProc in front of the frame's own procedure. Failure to get the
// record or the frame ends the call with nothing left behind; later failures leave a frame that
// can still be used and disposed of. The outcome for Java is left in p->exception.
void internalFrameCreate(FrameCreateData *p) {
  AWT_ENTRY(AWT_MASK_NATIVE, "p=%p", static_cast<void *>(p));
  const ULONG mask = awt_trace_.mask;
  if (!frameInitialised) {
    AWT_TRACE("Initialising global data");
    const APIRET rc = DosCreateMutexSem(nullptr, &frameListLock, 0, FALSE);
    if (rc != NO_ERROR) ORYN_ERROR(rc);
    makeJavaAccelTable(mask);
    frameInitialised = TRUE;
  }

  auto *record = static_cast<FrameRecord *>(awtAlloc(sizeof(FrameRecord)));
  *p->ppData = reinterpret_cast<intptr_t>(record);
  if (record == nullptr) {
    // Without a record nobody could ever dispose of the windows: make none.
    p->exception = "java/lang/OutOfMemoryError";
    AWT_EXIT_VOID(2);
    return;
  }

  HWND owner = NULLHANDLE;
  // A parent peer without a record is treated like no parent: the window gets no owner and goes
  // into the task list instead.
  if (ComponentData *parent = recordOfPeer(p->parent)) {
    owner = parent->hwnd;
    AWT_TRACE("Using owner hwnd=%p", asPointer(owner));
  }
  ULONG flags = p->flCreate | FCF_NOBYTEALIGN;
  if (owner == NULLHANDLE) flags |= FCF_TASKLIST;
  AWT_TRACE("Using flstyle=%lx", (unsigned long)flags);

  HWND client = NULLHANDLE;
  const HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "awtTdwClass", awtstr1, 0, hmodule, 1, &client);
  AWT_TRACE("Created hwnd=%p,client=%p", asPointer(frame), asPointer(client));
  if (frame == NULLHANDLE) {
    QN_ERROR();
    // The peer's field was already set to the record, so it is cleared along with the free;
    // otherwise the peer would point at released memory.
    awtFree(record);
    *p->ppData = 0;
    AWT_EXIT_VOID(3);
    return;
  }

  if (!WinSetAccelTable(serverHab(), javaAccelTable, frame)) QN_ERROR();

  const HWND canvas =
      WinCreateWindow(client, "awtCdwClass", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  if (canvas == NULLHANDLE) QN_ERROR();
  if (canvas != NULLHANDLE && !WinShowWindow(canvas, TRUE)) QN_ERROR();
  AWT_TRACE("Created Canvas hwnd=%p", asPointer(canvas));

  if (owner != NULLHANDLE && !WinSetOwner(frame, owner)) QN_ERROR();

  // Size first, position second: cnvY turns Java's y into the window's bottom edge and so depends
  // on the height. With a screen 768 high and a window 10 high, Java's y of 0 becomes 758.
  if (!WinSetWindowPos(frame, NULLHANDLE, 0, 0, 10, 10, SWP_SIZE)) QN_ERROR();
  if (!WinSetWindowPos(frame, NULLHANDLE, 0, cnvY(frame, 0), 0, 0, SWP_MOVE)) QN_ERROR();

  HWND warning = NULLHANDLE;
  // A strip that cannot be made for lack of memory sets the exception but does not stop the
  // creation, so the record still gets filled and the peer can dispose of the windows.
  if (p->warningString != nullptr) warning = makeWarningWindow(client, p->warningString, &p->exception, mask);

  ComponentData *cd = &record->cd;
  FrameData *fd = &record->fd;
  cd->objectType = p->objectType;
  cd->hwnd = frame;
  cd->hjava = p->target;
  fd->hwndClient = client;
  fd->hwndCanvas = canvas;
  fd->hwndWarning = warning;
  // Resizable until setResizableRequest says otherwise.
  fd->resizable = TRUE;
  fd->hpointer = systemPointer(SPTR_ARROW);
  lockFrameList();
  fd->next = frameList;
  frameList = fd;
  unlockFrameList();
  // The record must be attached before the subclassing, because FrameSubClassProc looks it up to
  // find the procedure it passes messages on to.
  if (!WinSetWindowPtr(frame, 0, record)) QN_ERROR();
  if (client != NULLHANDLE && !WinSetWindowPtr(client, 0, record)) QN_ERROR();
  fd->pfn = WinSubclassWindow(frame, FrameSubClassProc);
  if (fd->pfn == nullptr) QN_ERROR();

  // The canvas has a record of its own, separate from the frame's, but both name the same Java
  // target, so what the canvas reports concerns the frame's Java object.
  if (canvas != NULLHANDLE) {
    auto *canvasRecord = static_cast<CanvasData *>(awtAlloc(sizeof(CanvasData)));
    if (canvasRecord == nullptr) {
      p->exception = "java/lang/OutOfMemoryError";
    } else {
      canvasRecord->cd.objectType = OBJTYPE_CANVAS;
      canvasRecord->cd.hwnd = canvas;
      canvasRecord->cd.hjava = p->target;
      canvasRecord->tracking = TRUE;
      if (!WinSetWindowPtr(canvas, 0, canvasRecord)) {
        // The canvas's destruction frees the record it finds in its window
        // word, and the procedures of the controls' owner are kept there:
        // without it the frame goes on without a canvas.
        QN_ERROR();
        awtFree(canvasRecord);
        if (!WinDestroyWindow(canvas)) QN_ERROR();
        fd->hwndCanvas = NULLHANDLE;
      }
    }
  }
  AWT_EXIT_VOID(1);
}

// Measures the four borders between frame and client, keeps them in the record and copies them to
// the Insets object of the peer. Where target, peer or Insets is missing, the record is still
// updated, and setInsetsRequest reads its values from there.
void setInsets(ComponentData *cd) {
  AWT_ENTRY(AWT_MASK_NATIVE, "cd=%p", static_cast<void *>(cd));
  if (cd == nullptr || !isFrameRecord(cd)) {
    AWT_EXIT_VOID(2);
    return;
  }
  FrameData *fd = frameDataOf(cd);
  RECTL frame{}, client{};
  if (!WinQueryWindowRect(cd->hwnd, &frame)) QN_ERROR();
  if (!WinQueryWindowRect(fd->hwndClient, &client)) QN_ERROR();
  // Each rectangle is measured from its own window's corner, so both are mapped to the desktop as
  // two points before they are compared. A frame from 100,100 to 500,400 with a client from
  // 104,104 to 496,370 gives top 30 and bottom, left and right 4.
  if (!WinMapWindowPoints(cd->hwnd, HWND_DESKTOP, reinterpret_cast<POINTL *>(&frame), 2)) QN_ERROR();
  if (!WinMapWindowPoints(fd->hwndClient, HWND_DESKTOP, reinterpret_cast<POINTL *>(&client), 2)) QN_ERROR();
  fd->top = static_cast<ULONG>(frame.yTop - client.yTop);
  fd->bottom = static_cast<ULONG>(client.yBottom - frame.yBottom);
  fd->left = static_cast<ULONG>(client.xLeft - frame.xLeft);
  fd->right = static_cast<ULONG>(frame.xRight - client.xRight);
  AWT_TRACE("Insets: [%lu,%lu,%lu,%lu]", (unsigned long)fd->top, (unsigned long)fd->bottom,
            (unsigned long)fd->left, (unsigned long)fd->right);
  const Classjava_awt_Component *target = targetOf(cd);
  HObject *peer = target != nullptr ? target->peer.load() : nullptr;
  HObject *insets = peer != nullptr ? unhandAs<Classvelk_awt_oryn_MFramePeer>(peer)->insets.load() : nullptr;
  if (insets != nullptr) {
    // Java threads read them unlocked at any time: a field is written only
    // when its value changes, which during a drag it does not.
    Classjava_awt_Insets *i = unhandAs<Classjava_awt_Insets>(insets);
    // The order top, left, bottom, right must stay the same in this array and in the array of
    // fields, which are paired by index.
    const LONG now[4] = {static_cast<LONG>(fd->top), static_cast<LONG>(fd->left),
                         static_cast<LONG>(fd->bottom), static_cast<LONG>(fd->right)};
    JavaField<intptr_t> *fields[4] = {&i->top, &i->left, &i->bottom, &i->right};
    for (int k = 0; k < 4; ++k)
      if (*fields[k] != now[k]) *fields[k] = now[k];
  }
  AWT_EXIT_VOID(1);
}

// Does its work in two halves around the former procedure: destruction and releasing the mouse
// capture before it, the reactions that need its result after it. There is a single return, so
// that the token from EnterServer reaches ExitServer on each path.
MRESULT FrameSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const ULONG mask = awt_trace_.mask;
  // The message may be exchanged for another here; everything below, the former procedure
  // included, works with the new value.
  msg = HandleInputEvent(hwnd, msg, mp1, mp2);
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd != nullptr && !isFrameRecord(cd)) cd = nullptr;
  // Fetched now because frameDestroyed frees the record that holds it, while WM_DESTROY must still
  // be passed on to this procedure.
  const PFNWP pfn = cd != nullptr ? frameDataOf(cd)->pfn : nullptr;

  HWND captured = NULLHANDLE;
  if (msg == WM_DESTROY && cd != nullptr) {
    frameDestroyed(hwnd, cd, mask);
    cd = nullptr;
  } else if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR) {
    // A system command from the keyboard works on the pointer; whoever
    // holds it gets it back afterwards.
    captured = WinQueryCapture(HWND_DESKTOP);
    if (captured != NULLHANDLE && !WinSetCapture(HWND_DESKTOP, NULLHANDLE)) QN_ERROR();
  }

  // Without a record, or without a former procedure in it, the message gets the default handling.
  const MRESULT result = pfn != nullptr ? pfn(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);

  // The frame may have been destroyed meanwhile: its record is read again.
  cd = msg == WM_DESTROY ? nullptr : liveRecordOf(hwnd);
  if (cd != nullptr && !isFrameRecord(cd)) cd = nullptr;
  switch (msg) {
    case WM_SYSCOMMAND:
      // The window that held the capture may have been destroyed by the command, so it is checked
      // before the capture is given back.
      if (captured != NULLHANDLE && WinIsWindow(serverHab(), captured) &&
          !WinSetCapture(HWND_DESKTOP, captured))
        QN_ERROR();
      break;
    case WM_PRESPARAMCHANGED:
      if (cd != nullptr) presParamChanged(cd, LONGFROMMP(mp1));
      break;
    case WM_QUERYTRACKINFO:
      if (cd != nullptr) fixTrackingSize(hwnd, cd, mp2);
      break;
    case WM_WINDOWPOSCHANGED:
      if (cd != nullptr) positionChanged(hwnd, cd, static_cast<const SWP *>(PVOIDFROMMP(mp1)), mask);
      break;
    case WM_MINMAXFRAME:
      if (cd != nullptr) minMaxFrame(hwnd, cd, static_cast<const SWP *>(PVOIDFROMMP(mp1)));
      break;
    default:
      break;
  }
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

// The procedure of the client window, which has the same record attached as its frame. It lays out
// strip and canvas and hands close requests to the canvas; the rest gets the default handling.
MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const ULONG token = EnterServer();
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  MRESULT result = nullptr;
  switch (msg) {
    case WM_CLOSE: {
      // The canvas reports it; Java decides whether the window goes.
      ComponentData *cd = liveRecordOf(hwnd);
      // The request is not passed to WinDefWindowProc, so the window does not close by default.
      // When the frame has no canvas, the request ends here.
      if (cd != nullptr && isFrameRecord(cd) && frameDataOf(cd)->hwndCanvas != NULLHANDLE)
        WinSendMsg(frameDataOf(cd)->hwndCanvas, WM_CLOSE, MPVOID, MPVOID);
      break;
    }
    case WM_ERASEBACKGROUND:
      // TRUE leaves it to the system to paint the background.
      result = MRFROMLONG(TRUE);
      break;
    case WM_AWTCHAR:
      // A key Java handed back gets the system's handling (F10 opens the menu bar).
      result = WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
      break;
    case WM_WINDOWPOSCHANGED:
      clientSized(hwnd, mp1, awt_trace_.mask);
      result = WinDefWindowProc(hwnd, msg, mp1, mp2);
      break;
    default:
      result = WinDefWindowProc(hwnd, msg, mp1, mp2);
      break;
  }
  AWT_EXIT(1, "reply=%p", result);
  ExitServer(token);
  return result;
}

// Turns a request to quit into a close request for the newest frame, which travels the same way as
// one made by the user, so Java can decide. With no frame in the list nothing happens.
void wm_quitReceived(void) {
  AWT_ENTRY_VOID(AWT_MASK_NATIVE);
  if (frameInitialised) {
    lockFrameList();
    if (frameList != nullptr) {
      const HWND newest = frameRecordOf(frameList)->hwnd;
      // Posted, not sent: the list lock is held here, and this call does not wait for the close to
      // be handled.
      if (!WinPostMsg(newest, WM_CLOSE, MPVOID, MPVOID)) QN_ERROR();
    }
    unlockFrameList();
  }
  AWT_EXIT_VOID(1);
}

// ---- the requests of MFramePeer ------------------------------------------------------------------

const char *createTopLevel(HObject *self, HObject *parent, ULONG flCreate, ULONG objectType) {
  // Returns null on success, or the name of the exception to raise. A name can also come back when
  // the frame itself was made but the strip or the canvas record ran out of memory; the peer then
  // still has its record.
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,parent=%p,flCreate=%lx", P(self), P(parent), (unsigned long)flCreate);
  Classvelk_awt_oryn_MComponentPeer *peer = peerFields(self);
  if (peer->target == nullptr) {
    AWT_EXIT_VOID(2);
    return "java/lang/NullPointerException";
  }
  FrameCreateData p{};
  p.parent = parent;
  p.target = peer->target;
  p.flCreate = flCreate;
  // The address of the peer's own field, so internalFrameCreate stores the record there itself,
  // and clears it again if the frame cannot be made.
  p.ppData = &peer->pData;
  p.warningString = unhandAs<Classjava_awt_Window>(peer->target)->warningString;
  p.objectType = objectType;
  internalFrameCreate(&p);
  AWT_EXIT_VOID(1);
  return p.exception;
}

// Refreshes the borders through setInsets, which serves the peer's own Insets, and then also fills
// the object passed in. That object is left as it was when the peer has no frame record.
void setInsetsRequest(HObject *self, HObject *insets) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,insets=%p", P(self), P(insets));
  if (ComponentData *cd = frameRecordOfPeer(self)) {
    setInsets(cd);
    if (insets != nullptr) {
      const FrameData *fd = frameDataOf(cd);
      Classjava_awt_Insets *i = unhandAs<Classjava_awt_Insets>(insets);
      i->top = static_cast<LONG>(fd->top);
      i->left = static_cast<LONG>(fd->left);
      i->bottom = static_cast<LONG>(fd->bottom);
      i->right = static_cast<LONG>(fd->right);
    }
  }
  AWT_EXIT_VOID(1);
}

// The title is converted into a buffer that belongs to this function and is freed once the window
// has been given the text. A peer without a frame record is no error: the title is dropped and
// null returned.
const char *setTitleRequest(HObject *self, HObject *title) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,title=%p", P(self), P(title));
  if (self == nullptr || title == nullptr) {
    AWT_EXIT_VOID(2);
    return "java/lang/NullPointerException";
  }
  char *text = qnTextOf(title);
  if (text == nullptr) {
    AWT_EXIT_VOID(3);
    return "java/lang/OutOfMemoryError";
  }
  AWT_TRACE("new title=%s", text);
  if (ComponentData *cd = frameRecordOfPeer(self))
    if (!WinSetWindowText(cd->hwnd, text)) QN_ERROR();
  awtFree(text);
  AWT_EXIT_VOID(1);
  return nullptr;
}

// Stores the flag and nothing more. fixTrackingSize reads it when the user next starts to drag the
// border; any nonzero value counts as resizable.
const char *setResizableRequest(HObject *self, intptr_t resizable) {
  AWT_ENTRY(AWT_MASK_NATIVE, "self=%p,resizable=%li", P(self), (long)resizable);
  if (self == nullptr) {
    AWT_EXIT_VOID(2);
    return "java/lang/NullPointerException";
  }
  if (ComponentData *cd = frameRecordOfPeer(self)) frameDataOf(cd)->resizable = resizable ? TRUE : FALSE;
  AWT_EXIT_VOID(1);
  return nullptr;
}

// The functions from here on unpack a request block, do the work and put an exception name back
// into the block where one is called for. This one fixes the create flags and record type of a
// plain frame; createTopLevel does the rest.
void Ivelk_awt_oryn_MFramePeer_create(Dvelk_awt_oryn_MFramePeer_create *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = createTopLevel(block->self, block->parent, AWT_FRAME_CREATE_FLAGS, OBJTYPE_FRAME);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFramePeer_setInsets(Dvelk_awt_oryn_MFramePeer_setInsets *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  setInsetsRequest(block->self, block->insets);
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFramePeer_pSetIconImage(Dvelk_awt_oryn_MFramePeer_pSetIconImage *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  AWT_TRACE("Function unavailable");
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFramePeer_setResizable(Dvelk_awt_oryn_MFramePeer_setResizable *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = setResizableRequest(block->self, block->resizable);
  AWT_EXIT_VOID(1);
}

// Shows the given bar on this frame and hides the one it replaces. A null bar, or one whose peer
// has no record, leaves the present bar in place; a missing target is answered with an exception.
void Ivelk_awt_oryn_MFramePeer_setMenuBar(Dvelk_awt_oryn_MFramePeer_setMenuBar *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  if (peerFields(block->self)->target == nullptr) {
    block->exception = "java/lang/NullPointerException";
    AWT_EXIT_VOID(2);
    return;
  }
  ComponentData *cd = frameRecordOfPeer(block->self);
  HObject *barPeer =
      block->mb != nullptr ? unhandAs<Classjava_awt_MenuComponent>(block->mb)->peer.load() : nullptr;
  auto *mb =
      barPeer != nullptr
          ? reinterpret_cast<MenuBarData *>(unhandAs<Classvelk_awt_oryn_MMenuBarPeer>(barPeer)->pData.load())
          : nullptr;
  // A menu bar made on another frame is not moved here.
  if (cd != nullptr && mb != nullptr && QUERY_WINDOW_AGAIN_ON_FAILURE(mb->cd.hwnd, QW_OWNER) == cd->hwnd) {
    FrameData *fd = frameDataOf(cd);
    // A menu bar replaced: the old one stays made but hidden.
    if (fd->hwndMenu != NULLHANDLE && fd->hwndMenu != mb->cd.hwnd) {
      // Menu mode is ended before the old bar is hidden, so that the user is not left inside a
      // menu that can no longer be seen.
      WinSendMsg(fd->hwndMenu, MM_ENDMENUMODE, MPFROMSHORT(TRUE), MPVOID);
      if (!WinShowWindow(fd->hwndMenu, FALSE)) QN_ERROR();
    }
    if (!WinShowWindow(mb->cd.hwnd, TRUE)) QN_ERROR();
    // Makes the frame arrange its parts anew with the menu bar among them. The bar takes its
    // height from the client, which is why the insets are measured again afterwards.
    if (WinSendMsg(cd->hwnd, WM_UPDATEFRAME, MPFROMLONG(FCF_MENU), MPVOID) != MRFROMLONG(TRUE)) QN_ERROR();
    fd->hwndMenu = mb->cd.hwnd;
    setInsets(cd);
  } else if (block->mb != nullptr) {
    AWT_TRACE("Menu bar without a record for this frame");
  }
  AWT_EXIT_VOID(1);
}

void Ivelk_awt_oryn_MFramePeer_pSetTitle(Dvelk_awt_oryn_MFramePeer_pSetTitle *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  block->exception = setTitleRequest(block->self, block->title);
  AWT_EXIT_VOID(1);
}

// Chooses the pointer and keeps it in the frame's record; the pointer on the screen is not changed
// by this call. An unknown type is traced and gets the arrow.
void Ivelk_awt_oryn_MFramePeer_setCursor(Dvelk_awt_oryn_MFramePeer_setCursor *block) {
  AWT_ENTRY(AWT_MASK_NATIVE, "ptr=%p", static_cast<void *>(block));
  ComponentData *cd = frameRecordOfPeer(block->self);
  if (cd == nullptr) {
    AWT_EXIT_VOID(2);
    return;
  }
  const LONG type = static_cast<LONG>(block->cursorType);
  const CursorShape *shape = nullptr;
  for (const CursorShape &s : kCursorShapes)
    if (s.cursorType == type) shape = &s;
  HPOINTER pointer = NULLHANDLE;
  if (shape == nullptr) {
    AWT_TRACE("Unknown cursor type %li", (long)type);
  } else {
    AWT_TRACE("%s", shape->trace);
    pointer = shape->own != nullptr ? *shape->own : systemPointer(shape->sptr);
  }
  // The frame's pointer is never null: a pointer that did not load is the arrow.
  if (pointer == NULLHANDLE) pointer = systemPointer(SPTR_ARROW);
  frameDataOf(cd)->hpointer = pointer;
  AWT_EXIT_VOID(1);
}

}  // extern "C"
