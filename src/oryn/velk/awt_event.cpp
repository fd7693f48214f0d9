// Keys reach Java before they reach a control. A WM_CHAR for a component
// window is saved in an InputEventData, reported to Java on the callback
// thread and swallowed; when Java hands the event back through the peer's
// handleEvent, the saved message goes to the window again as WM_AWTCHAR,
// with the character Java may have changed, and the window's procedure
// turns it back into WM_CHAR for the control. A key Java consumes never
// reaches the control.
//
//   WM_CHAR --HandleInputEvent--> PreKeyDown/PreKeyUp --> "handleKeyPress" ...
//                                      | saved                  | Java
//   control <--WM_CHAR-- WM_AWTCHAR <--DispatchInputEvent <-- handleEvent
//
// Everything here runs on the server thread.
#include <cstdint>

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "velk/awt_canvas.h"
#include "velk/awt_diag.h"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"
#include "velk/java_records.h"

namespace {

// The parts of a WM_CHAR.
struct KeyMessage {
  USHORT fs;
  UCHAR repeat;
  UCHAR scanCode;
  USHORT character;
  USHORT virtualKey;
};

KeyMessage keyMessageOf(MPARAM mp1, MPARAM mp2) {
  return {SHORT1FROMMP(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
}

// QN virtual keys with a Java key code of their own. Action keys are
// reported through the "Action" callbacks; the others as ordinary keys.
struct KeyMapping {
  USHORT virtualKey;
  LONG javaKey;
  bool action;
};

constexpr KeyMapping kKeyTable[] = {
    {VK_HOME, JAVA_KEY_HOME, true},
    {VK_END, JAVA_KEY_END, true},
    {VK_PAGEUP, JAVA_KEY_PGUP, true},
    {VK_PAGEDOWN, JAVA_KEY_PGDN, true},
    {VK_UP, JAVA_KEY_UP, true},
    {VK_DOWN, JAVA_KEY_DOWN, true},
    {VK_LEFT, JAVA_KEY_LEFT, true},
    {VK_RIGHT, JAVA_KEY_RIGHT, true},
    {VK_F1, JAVA_KEY_F1, true},
    {VK_F2, JAVA_KEY_F1 + 1, true},
    {VK_F3, JAVA_KEY_F1 + 2, true},
    {VK_F4, JAVA_KEY_F1 + 3, true},
    {VK_F5, JAVA_KEY_F1 + 4, true},
    {VK_F6, JAVA_KEY_F1 + 5, true},
    {VK_F7, JAVA_KEY_F1 + 6, true},
    {VK_F8, JAVA_KEY_F1 + 7, true},
    {VK_F9, JAVA_KEY_F1 + 8, true},
    {VK_F10, JAVA_KEY_F1 + 9, true},
    {VK_F11, JAVA_KEY_F1 + 10, true},
    {VK_F12, JAVA_KEY_F12, true},
    // Java knows one Enter; going back it becomes the keypad one.
    {VK_ENTER, JAVA_KEY_NEWLINE, false},
    {VK_NEWLINE, JAVA_KEY_NEWLINE, false},
    {VK_DELETE, JAVA_KEY_DELETE, false},
};

const KeyMapping *mappingOfVirtualKey(USHORT vk) {
  for (const KeyMapping &m : kKeyTable)
    if (m.virtualKey == vk) return &m;
  return nullptr;
}

// The frames' accelerator commands and the keys they stand for.
struct AcceleratorKey {
  USHORT command;
  USHORT fs;
  UCHAR repeat;
  UCHAR scanCode;
  USHORT character;
  USHORT virtualKey;
};

constexpr USHORT kFnFlags = KC_TOGGLE | KC_SCANCODE | KC_VIRTUALKEY;
constexpr USHORT kShiftFnFlags = KC_SHIFT | KC_SCANCODE | KC_VIRTUALKEY;

constexpr AcceleratorKey kAcceleratorKeys[] = {
    {0x8001, kFnFlags, 1, 0x3B, 0x3B00, VK_F1},        // F1
    {0x8002, kFnFlags, 1, 0x44, 0x4400, VK_F10},       // F10
    {0x8003, kShiftFnFlags, 1, 0x3B, 0x5400, VK_F1},   // Shift+F1
    {0x8004, kShiftFnFlags, 1, 0x43, 0x5C00, VK_F9},   // Shift+F9
    {0x8005, kShiftFnFlags, 1, 0x44, 0x5D00, VK_F10},  // Shift+F10
};

const AcceleratorKey *acceleratorKeyOf(ULONG command) {
  for (const AcceleratorKey &a : kAcceleratorKeys)
    if (a.command == command) return &a;
  return nullptr;
}

bool isMenuRecord(const ComponentData *cd) {
  return cd->objectType == OBJTYPE_MENUBAR || cd->objectType == OBJTYPE_MENU ||
         cd->objectType == OBJTYPE_MENUITEM;
}

bool isButtonDown(LONG vk) { return (WinGetKeyState(HWND_DESKTOP, vk) & 0x8000) != 0; }

enum class KeyTransition { Press, Release };

// What a key message means to Java: the key code and the callback.
struct JavaKey {
  LONG key;
  const char *method;
};

JavaKey javaKeyOfPress(const KeyMessage &k) {
  if (const KeyMapping *m = mappingOfVirtualKey(k.virtualKey))
    return {m->javaKey, m->action ? "handleActionKey" : "handleKeyPress"};
  // Java characters are not the queue's: a key beyond ASCII is reported as
  // the Java character it types (0, unreported, when Java has none).
  return {static_cast<LONG>(keyCharToJava(static_cast<UCHAR>(k.character & 0xFF))), "handleKeyPress"};
}

// A release carries no character of its own in every case: it is the one
// the same physical key produced when it went down. With Ctrl the control
// characters are reported, as the press of a Ctrl key usually produces.
LONG controlCharacterOf(LONG key) {
  switch (key) {
    case '[':
    case ']':
    case '\\':
    case '_':
      return key - 0x40;
    default:
      break;
  }
  if (key >= 'a' && key <= 'z') return key - 'a' + 1;
  if (key >= 'A' && key <= 'Z') return key - 'A' + 1;
  return key;
}

JavaKey javaKeyOfRelease(const KeyMessage &k, ULONG mask) {
  if (const KeyMapping *m = mappingOfVirtualKey(k.virtualKey))
    return {m->javaKey, m->action ? "handleActionKeyRelease" : "handleKeyRelease"};
  LONG key;
  if (k.fs & KC_SCANCODE) {
    key = scanCodeChars[k.scanCode];
    AWT_TRACE_MASK(mask, "Key %x recovered from scan code %x", (unsigned)key, (unsigned)k.scanCode);
  } else {
    key = k.character & 0xFF;
    AWT_TRACE_MASK(mask, "Recovered %x from p2", (unsigned)key);
  }
  key = keyCharToJava(static_cast<UCHAR>(key & 0xFF));
  if (k.fs & KC_CTRL) key = controlCharacterOf(key);
  return {key, "handleKeyRelease"};
}

// The saved messages that are out in Java, newest first, and the token
// the next one gets. Server thread only.
InputEventData *savedMessages = nullptr;
LONG lastToken = 0;

constexpr LONG kMaxToken = 0x7FFFFFFF;

LONG nextToken() {
  // A token still out in Java is skipped; there are never 2^31 of them.
  do {
    lastToken = lastToken == kMaxToken ? 1 : lastToken + 1;
  } while (FindInputEvent(lastToken) != nullptr);
  return lastToken;
}

void keepSaved(InputEventData *saved) {
  saved->token = nextToken();
  saved->next = savedMessages;
  savedMessages = saved;
}

void forgetSaved(InputEventData *saved) {
  for (InputEventData **p = &savedMessages; *p != nullptr; p = &(*p)->next) {
    if (*p == saved) {
      *p = saved->next;
      return;
    }
  }
}

// Steps shared by a press and a release: save the message, report it.
BOOL reportKey(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const JavaKey &jk, const KeyMessage &k,
               ULONG mask) {
  if (jk.key == 0) return FALSE;

  InputEventData *saved = static_cast<InputEventData *>(awtAlloc(sizeof(InputEventData)));
  CallBackData *cb = static_cast<CallBackData *>(awtAlloc(sizeof(CallBackData)));
  if (saved != nullptr) *saved = {hwnd, msg, mp1, mp2, 0, nullptr};
  ComponentData *cd = liveRecordOf(hwnd);
  if (cd == nullptr) {
    // Not a peer's window: nobody in Java to tell.
    awtFree(saved);
    awtFree(cb);
    return FALSE;
  }
  ResetClickCount(cd);

  POINTL ptl{};
  if (!WinQueryPointerPos(HWND_DESKTOP, &ptl)) QN_ERROR();
  if (!WinMapWindowPoints(HWND_DESKTOP, cd->hwnd, &ptl, 1)) QN_ERROR();

  if (saved != nullptr && cb != nullptr) {
    cb->jhnd = cd->hjava;
    cb->methodName = jk.method;
    cb->methodSig = "(JIIIII)V";
    cb->parmCount = 7;
    cb->p1 = static_cast<intptr_t>(WinGetCurrentTime(serverHab()));
    cb->p2 = 0;
    keepSaved(saved);
    cb->p3 = saved->token;
    cb->p4 = ptl.x;
    cb->p5 = grpY(cd->hwnd, ptl.y);
    cb->p6 = jk.key;
    cb->p7 = getModifiers(k.fs);
    IssueCallBack(cb);
  } else {
    awtFree(saved);
    awtFree(cb);
    AwtSignal("java/lang/OutOfMemoryError", nullptr);
  }
  return TRUE;
}

}  // namespace

extern "C" {

USHORT scanCodeChars[256];

ULONG HandleInputEvent(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  ULONG result = msg;
  ULONG keyMsg = msg;
  HWND keyHwnd = hwnd;
  MPARAM keyMp1 = mp1;
  MPARAM keyMp2 = mp2;

  if (msg == WM_COMMAND && SHORT1FROMMP(mp2) == CMDSRC_ACCELERATOR) {
    if (const AcceleratorKey *a = acceleratorKeyOf(SHORT1FROMMP(mp1))) {
      keyMsg = WM_CHAR;
      keyHwnd = WinQueryFocus(HWND_DESKTOP);
      keyMp1 = MPFROMSH2CH(a->fs, a->repeat, a->scanCode);
      keyMp2 = MPFROM2SHORT(a->character, a->virtualKey);
    }
  }

  ComponentData *cd = keyMsg == WM_CHAR ? liveRecordOf(keyHwnd) : nullptr;
  if (cd != nullptr && !isMenuRecord(cd)) {
    const BOOL taken = (SHORT1FROMMP(keyMp1) & KC_KEYUP) ? PreKeyUp(keyHwnd, WM_CHAR, keyMp1, keyMp2)
                                                         : PreKeyDown(keyHwnd, WM_CHAR, keyMp1, keyMp2);
    if (taken) result = WM_NULL;
  } else if (msg == WM_AWTCHAR) {
    result = WM_CHAR;
  }

  AWT_EXIT(1, "rc=%lx [%s]", (unsigned long)result, keyMsg == WM_CHAR ? "wm_char" : "other msg");
  return result;
}

BOOL PreKeyDown(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const KeyMessage k = keyMessageOf(mp1, mp2);
  if (k.fs & KC_SCANCODE) {
    scanCodeChars[k.scanCode] = k.character & 0xFF;
    AWT_TRACE("Saving scan code %x as %x", (unsigned)k.scanCode, (unsigned)(k.character & 0xFF));
  }
  const BOOL reply = reportKey(hwnd, msg, mp1, mp2, javaKeyOfPress(k), k, awt_trace_.mask);
  AWT_EXIT(1, "rc=%s", reply ? "TRUE" : "FALSE");
  return reply;
}

BOOL PreKeyUp(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  AWT_ENTRY(AWT_MASK_WINPROC, "hwnd=%p,msg=%lx,mp1=%p,mp2=%p", asPointer(hwnd), (unsigned long)msg, mp1, mp2);
  const KeyMessage k = keyMessageOf(mp1, mp2);
  const BOOL reply = reportKey(hwnd, msg, mp1, mp2, javaKeyOfRelease(k, awt_trace_.mask), k, awt_trace_.mask);
  AWT_EXIT(1, "rc=%s", reply ? "TRUE" : "FALSE");
  return reply;
}

LONG getModifiers(ULONG flags) {
  AWT_ENTRY(AWT_MASK_WINPROC, "flags=%lx", (unsigned long)flags);
  LONG modifiers = 0;
  if ((flags & KC_ALT) || isButtonDown(VK_BUTTON3)) {
    AWT_TRACE("Alt key set");
    modifiers |= JAVA_ALT_MASK;
  }
  if (flags & KC_SHIFT) {
    AWT_TRACE("Shift key set");
    modifiers |= JAVA_SHIFT_MASK;
  }
  if (flags & KC_CTRL) {
    AWT_TRACE("Ctrl key set");
    modifiers |= JAVA_CTRL_MASK;
  }
  if (isButtonDown(VK_BUTTON2)) {
    AWT_TRACE("Meta key set");
    modifiers |= JAVA_META_MASK;
  }
  AWT_EXIT(1, "result=%li", (long)modifiers);
  return modifiers;
}

BYTE JavaChar2QN(LONG key) {
  AWT_ENTRY(AWT_MASK_WINPROC, "key=%li", (long)key);
  for (const KeyMapping &m : kKeyTable) {
    if (m.javaKey == key) {
      AWT_EXIT(1, "rc=%lu", (unsigned long)m.virtualKey);
      return static_cast<BYTE>(m.virtualKey);
    }
  }
  // A character goes back to the queue's code page, which the control reads.
  const BYTE reply = keyCharToQN(static_cast<UCHAR>(key & 0xFF));
  AWT_TRACE("ordinary char [%c]", reply);
  AWT_EXIT(2, "rc=%lu", (unsigned long)reply);
  return reply;
}

void DispatchInputEvent(HObject *event) {
  AWT_ENTRY(AWT_MASK_WINPROC, "event=%p", static_cast<void *>(event));
  Classjava_awt_Event *e = unhandAs<Classjava_awt_Event>(event);
  InputEventData *saved = FindInputEvent(static_cast<LONG>(e->data));
  if (saved == nullptr) {
    AWT_TRACE("No saved message %lx", (unsigned long)e->data);
    AWT_EXIT_VOID(2);
    return;
  }
  // The record is gone once this returns: an event handed back twice must
  // not deliver or free it again.
  e->data = 0;
  forgetSaved(saved);
  const LONG id = static_cast<LONG>(e->id);
  if (id >= JAVA_KEY_EVENT_FIRST && id <= JAVA_KEY_EVENT_LAST) {
    const BYTE character = JavaChar2QN(static_cast<LONG>(e->key));
    const MPARAM mp2 = MPFROM2SHORT(character, SHORT2FROMMP(saved->mp2));
    SEND_REPORTING_FAILURE(saved->hwnd, WM_AWTCHAR, saved->mp1, mp2);
  }
  awtFree(saved);
  AWT_EXIT_VOID(1);
}

InputEventData *FindInputEvent(LONG token) {
  if (token <= 0) return nullptr;
  for (InputEventData *p = savedMessages; p != nullptr; p = p->next)
    if (p->token == token) return p;
  return nullptr;
}

void ResetClickCount(ComponentData *cd) {
  AWT_ENTRY(AWT_MASK_WINPROC, "cd=%p", static_cast<void *>(cd));
  if (cd != nullptr && cd->objectType == OBJTYPE_CANVAS) {
    CanvasData *canvas = canvasDataOf(cd);
    canvas->clickCount = 0;
    canvas->lastClickTime = 0;
  }
  AWT_EXIT_VOID(1);
}

BOOL QueueCallBack(HObject *jhnd, const char *methodName, const char *methodSig, ULONG count,
                   const intptr_t *words) {
  CallBackData *cb = static_cast<CallBackData *>(awtAlloc(sizeof(CallBackData)));
  if (cb == nullptr) return FALSE;
  cb->jhnd = jhnd;
  cb->methodName = methodName;
  cb->methodSig = methodSig;
  cb->parmCount = count;
  intptr_t *slots[] = {&cb->p1, &cb->p2, &cb->p3, &cb->p4, &cb->p5, &cb->p6, &cb->p7};
  for (ULONG i = 0; i < count && i < 7; ++i) *slots[i] = words[i];
  IssueCallBack(cb);
  return TRUE;
}

}  // extern "C"
