// Handles of the control program, the window manager and the graphics
// engine: a live handle of one kind is refused by every call that takes
// another kind, and long runs of creating and destroying never bring a
// stale handle back to life.
#include <map>
#include <set>
#include <string>

#include "handles/handle_table.h"
#include "oryn/oryn.h"
#include "qn/qn_gpi.h"
#include "support.h"

namespace qntest {
namespace {

using handles::Kind;

using HandleTest = QnTest;

// One live object of every kind the stand-ins hand out, made on the thread
// that runs the calls.
struct Live {
  // The handles are kept as plain ULONGs whatever their own type, so one loop can hand any of them
  // to any call. Being keyed by kind, the map also tells the tests which entry to skip.
  std::map<Kind, ULONG> of;
  // These repeat some of the map's handles under their own types, because many calls need a valid
  // handle beside the one under test: GpiPtInRegion takes l.hps as its space while h stands in for
  // the region.
  HAB hab = 0;
  HWND hwnd = 0;
  HPS hps = 0;
  HRGN hrgn = 0;
  HACCEL haccel = 0;

  // at() throws for a kind that was not made, where the map's own operator[] would insert a zero
  // handle and could not be used on a const Live.
  ULONG operator[](Kind k) const { return of.at(k); }
};

// Window-system and graphics objects are made inside ui.run, control-program objects on the
// calling thread. Results are not checked here: a failed creation leaves a zero, which
// EveryCallRefusesALiveHandleOfAnotherKind looks for before it uses the handles. Nothing is
// released at the end, since the callers need the objects alive.
Live makeLive(UiThread &ui) {
  Live l;
  l.hab = ui.hab();
  l.hwnd = ui.createWindow(HWND_DESKTOP, 10, 10, 100, 80);
  ui.run([&] {
    l.of[Kind::Window] = l.hwnd;
    l.of[Kind::AnchorBlock] = ui.hab();
    l.of[Kind::MessageQueue] = ui.hmq();
    ACCELTABLE table{};
    table.cAccel = 1;
    table.aaccel[0] = ACCEL{AF_CHAR, 'a', 1};
    l.haccel = WinCreateAccelTable(ui.hab(), &table);
    l.of[Kind::AccelTable] = l.haccel;
    l.of[Kind::Pointer] = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, TRUE);
    // The enumeration is left open on purpose; ending it would make its handle stale, and the
    // tests need a live one.
    l.of[Kind::Enumeration] = WinBeginEnumWindows(HWND_DESKTOP);
    // Order matters from here on: the space is associated with this memory device context, and the
    // region and the bitmap are then created through the space.
    const HDC hdc = DevOpenDC(ui.hab(), OD_MEMORY, "*", 0, nullptr, 0);
    l.of[Kind::DeviceContext] = hdc;
    SIZEL size{0, 0};
    l.hps = GpiCreatePS(ui.hab(), hdc, &size, PU_PELS | GPIA_ASSOC);
    l.of[Kind::PresentationSpace] = l.hps;
    // A count of zero rectangles gives an empty region. The check at the end of the first test
    // relies on that when it expects RGN_NULL.
    l.hrgn = GpiCreateRegion(l.hps, 0, nullptr);
    l.of[Kind::Region] = l.hrgn;
    BITMAPINFOHEADER2 header{};
    header.cbFix = sizeof header;
    header.cx = 4;
    header.cy = 4;
    header.cPlanes = 1;
    header.cBitCount = 24;
    l.of[Kind::Bitmap] = GpiCreateBitmap(l.hps, &header, 0, nullptr, nullptr);
  });
  // The event semaphore has to come before the timer, which posts it. With an interval of 1000000
  // ms, nearly 17 minutes, the timer stays running without posting during a test of ordinary
  // length.
  HEV hev = 0;
  DosCreateEventSem(nullptr, &hev, 0, FALSE);
  l.of[Kind::EventSem] = hev;
  HMTX hmtx = 0;
  DosCreateMutexSem(nullptr, &hmtx, 0, FALSE);
  l.of[Kind::MutexSem] = hmtx;
  HQUEUE hq = 0;
  DosCreateQueue(&hq, QUE_FIFO, nullptr);
  l.of[Kind::Queue] = hq;
  HTIMER timer = 0;
  DosStartTimer(1000000, hev, &timer);
  l.of[Kind::Timer] = timer;
  HMODULE hmod = 0;
  // The module is looked up by name, not loaded, so it must already be present in the process.
  DosQueryModuleHandle("qn", &hmod);
  l.of[Kind::Module] = hmod;
  return l;
}

// A call handed a handle h where it expects its own kind; answers the error
// it reports (WinGetLastError for the window system, the return code for
// the control program).
struct Call {
  // The function's name as spelled in the table. It labels a failure, and its prefix decides how
  // isWindowSystemCall sorts the call, so it must stay the real name.
  const char *name;
  // The kind of the argument that h replaces, which is not always the first one. It selects both
  // the handle to skip and the error to expect.
  Kind expects;
  // Puts h in the tested place and fills the other handle arguments from Live, so that a refusal
  // can only be about h.
  std::function<ULONG(const Live &, ULONG h)> run;
};

// Asks through the valid anchor block in Live, never through h, so the error can be read even when
// the anchor block is the argument under test. Reading the error also resets it.
ULONG lastError(const Live &l) { return WinGetLastError(l.hab); }

// Window-system calls: made, then the thread's last error.
#define WIN(kind, name, ...)                       \
  Call {                                           \
#name, Kind::kind, [](const Live &l, ULONG h) {  \
      (void)l;                                       \
      (void)name(__VA_ARGS__);                       \
      return lastError(l);                           \
    } \
  }
// Control-program calls: the return code.
#define DOS(kind, name, ...)                                                                  \
  Call {                                                                                      \
#name, Kind::kind, [](const Live &l, ULONG h) -> ULONG { (void)l; return name(__VA_ARGS__); } \
  }

// Builds the table that the first test walks. The argument buffers are static because the lambdas
// capture nothing: they may name a static local without capturing it, and the buffers must outlive
// this function. All rows share them, so a call that writes output changes what later rows pass
// in, and the rows must not run on two threads at once.
std::vector<Call> calls() {
  static RECTL r{0, 0, 10, 10};
  static POINTL p{1, 1};
  // Two corner pairs for the bit-block calls, target first and then source. GpiBitBlt is told to
  // use three of them, the target rectangle and the source's lower left corner; GpiWCBitBlt and
  // GpiDrawBits use all four.
  static POINTL four[4] = {{0, 0}, {1, 1}, {0, 0}, {1, 1}};
  static SWP swp{};
  // This has to remain an array: the rows pass sizeof text as the buffer length, which is 16 here
  // but would be the size of a pointer if text became one.
  static CHAR text[16];
  static QMSG qmsg{};
  static ULONG ul = 0;
  static SIZEL sizel{};
  static SIZEF sizef{};
  // Shared by calls with different needs: it receives values from DevQueryCaps and
  // GpiQueryRealColors, and holds the count for GpiQueryFonts.
  static LONG longs[8];
  static ARCPARAMS arc{1, 1, 0, 0};
  static FONTMETRICS fm{};
  static FATTRS fat{};
  static BITMAPINFOHEADER2 bih{};
  // Asks for rectangles starting with the first and has room for one, which matches the single
  // element of rects. Raising the second number means enlarging rects too.
  static RGNRECT rgnrect{1, 1, 0, RECTDIR_LFRT_TOPBOT};
  static BYTE bits[64];
  static BITMAPINFO2 bmi{};
  // A length of 16 covers just the fields up to cBitCount: three of 4 bytes and two of 2 bytes.
  // One 24-bit pel fills 3 bytes and its row is padded to 4, so the 64 bytes of bits are ample.
  bmi.cbFix = 16;
  bmi.cx = 1;
  bmi.cy = 1;
  bmi.cPlanes = 1;
  bmi.cBitCount = 24;
  static RECTL rects[1];
  static ACCELTABLE accel{};
  static PVOID pv = nullptr;
  static REQUESTDATA request{};
  static HTIMER htimer = 0;
  static PFN pfn = nullptr;
  static HRGN oldClip = 0;
  // A function with several handle arguments gets a row for each one tested: GpiBitBlt is listed
  // with h as target and again as source, WinInvalidateRegion once under Window and once under
  // Region. Rows that destroy or close their handle can stand among the others because the loop
  // never passes a handle of the expected kind. WIN also serves the Dev and Gpi calls, which
  // report through the thread's last error. FIXED holds 16 fraction bits, so 0x10000 is 1.0 and 90
  // << 16 is 90 degrees.
  return {
      // windows
      WIN(Window, WinQueryAnchorBlock, h),
      WIN(Window, WinQueryQueueOfWindow, h),
      WIN(Window, WinPostMsg, h, WM_USER, nullptr, nullptr),
      WIN(Window, WinSendMsg, h, WM_USER, nullptr, nullptr),
      WIN(Window, WinQueryClassName, h, sizeof text, text),
      WIN(Window, WinDestroyWindow, h),
      WIN(Window, WinIsChild, h, HWND_DESKTOP),
      WIN(Window, WinQueryWindow, h, QW_PARENT),
      WIN(Window, WinSetOwner, h, 0),
      WIN(Window, WinSetParent, h, HWND_DESKTOP, FALSE),
      WIN(Window, WinBeginEnumWindows, h),
      WIN(Window, WinWindowFromID, h, 1),
      WIN(Window, WinWindowFromPoint, h, &p, TRUE),
      WIN(Window, WinQueryWindowULong, h, 0),
      WIN(Window, WinSetWindowULong, h, 0, 1),
      WIN(Window, WinQueryWindowUShort, h, 0),
      WIN(Window, WinSetWindowUShort, h, 0, 1),
      WIN(Window, WinQueryWindowPtr, h, 0),
      WIN(Window, WinSetWindowPtr, h, 0, nullptr),
      WIN(Window, WinSetWindowBits, h, 0, 1, 1),
      WIN(Window, WinSubclassWindow, h, WinDefWindowProc),
      WIN(Window, WinSetWindowPos, h, 0, 0, 0, 10, 10, SWP_SIZE),
      WIN(Window, WinSetWindowPos, l.hwnd, h, 0, 0, 0, 0, SWP_ZORDER),
      WIN(Window, WinQueryWindowPos, h, &swp),
      WIN(Window, WinQueryWindowRect, h, &r),
      WIN(Window, WinMapWindowPoints, h, HWND_DESKTOP, &p, 1),
      WIN(Window, WinMapWindowPoints, HWND_DESKTOP, h, &p, 1),
      WIN(Window, WinShowWindow, h, TRUE),
      WIN(Window, WinIsWindowVisible, h),
      WIN(Window, WinEnableWindow, h, TRUE),
      WIN(Window, WinIsWindowEnabled, h),
      WIN(Window, WinSetWindowText, h, "x"),
      WIN(Window, WinQueryWindowText, h, sizeof text, text),
      WIN(Window, WinQueryWindowTextLength, h),
      WIN(Window, WinSetPresParam, h, PP_FOREGROUNDCOLOR, sizeof ul, &ul),
      WIN(Window, WinQueryPresParam, h, PP_FOREGROUNDCOLOR, 0, nullptr, sizeof ul, &ul, 0),
      WIN(Window, WinRemovePresParam, h, PP_FOREGROUNDCOLOR),
      WIN(Window, WinSetFocus, HWND_DESKTOP, h),
      WIN(Window, WinSetActiveWindow, HWND_DESKTOP, h),
      WIN(Window, WinSetCapture, HWND_DESKTOP, h),
      WIN(Window, WinStartTimer, l.hab, h, 1, 1000),
      WIN(Window, WinStopTimer, l.hab, h, 1),
      WIN(Window, WinQueryAccelTable, l.hab, h),
      WIN(Window, WinSetAccelTable, l.hab, l.haccel, h),
      WIN(Window, WinInvalidateRect, h, &r, FALSE),
      WIN(Window, WinInvalidateRegion, h, l.hrgn, FALSE),
      WIN(Window, WinValidateRect, h, &r, FALSE),
      WIN(Window, WinQueryUpdateRect, h, &r),
      WIN(Window, WinScrollWindow, h, 1, 1, nullptr, nullptr, 0, nullptr, 0),
      WIN(Window, WinBeginPaint, h, 0, &r),
      WIN(Window, WinGetPS, h),
      WIN(Window, WinUpdateWindow, h),
      WIN(Window, WinOpenWindowDC, h),
      WIN(Window, WinQueryWindowDC, h),
      WIN(Window, WinCreateWindow, h, WC_FRAME, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1, nullptr, nullptr),
      // anchor blocks and message queues
      WIN(AnchorBlock, WinPeekMsg, h, &qmsg, 0, 0, 0, PM_NOREMOVE),
      WIN(AnchorBlock, WinStartTimer, h, 0, 0, 1000),
      WIN(AnchorBlock, WinStopTimer, h, 0, 1),
      WIN(AnchorBlock, WinTerminate, h),
      WIN(MessageQueue, WinDestroyMsgQueue, h),
      WIN(MessageQueue, WinCancelShutdown, h, FALSE),
      WIN(MessageQueue, WinQueryCp, h),
      WIN(MessageQueue, WinSetCp, h, 850),
      WIN(MessageQueue, WinPostQueueMsg, h, WM_USER, nullptr, nullptr),
      // accelerator tables, pointers, enumerations
      WIN(AccelTable, WinCopyAccelTable, h, &accel, sizeof accel),
      WIN(AccelTable, WinDestroyAccelTable, h),
      WIN(AccelTable, WinSetAccelTable, l.hab, h, l.hwnd),
      WIN(AccelTable, WinTranslateAccel, l.hab, l.hwnd, h, &qmsg),
      WIN(Pointer, WinDestroyPointer, h),
      WIN(Pointer, WinSetPointer, HWND_DESKTOP, h),
      WIN(Enumeration, WinGetNextWindow, h),
      WIN(Enumeration, WinEndEnumWindows, h),
      // device contexts
      WIN(DeviceContext, DevCloseDC, h),
      WIN(DeviceContext, DevQueryCaps, h, 0, 1, longs),
      WIN(DeviceContext, GpiCreatePS, l.hab, h, &sizel, PU_PELS | GPIA_ASSOC),
      // presentation spaces
      WIN(PresentationSpace, WinEndPaint, h),
      WIN(PresentationSpace, WinFillRect, h, &r, CLR_RED),
      WIN(PresentationSpace, WinReleasePS, h),
      WIN(PresentationSpace, WinDrawText, h, 1, "x", &r, 0, 0, 0),
      WIN(PresentationSpace, GpiDestroyPS, h),
      WIN(PresentationSpace, GpiQueryPS, h, &sizel),
      WIN(PresentationSpace, GpiQueryDevice, h),
      WIN(PresentationSpace, GpiSetCp, h, 850),
      WIN(PresentationSpace, GpiQueryCp, h),
      WIN(PresentationSpace, GpiCreateLogColorTable, h, 0, LCOLF_RGB, 0, 0, nullptr),
      WIN(PresentationSpace, GpiSetColor, h, CLR_RED),
      WIN(PresentationSpace, GpiQueryColor, h),
      WIN(PresentationSpace, GpiSetBackColor, h, CLR_RED),
      WIN(PresentationSpace, GpiQueryBackColor, h),
      WIN(PresentationSpace, GpiQueryColorIndex, h, 0, 0),
      WIN(PresentationSpace, GpiQueryRGBColor, h, 0, 0),
      WIN(PresentationSpace, GpiQueryRealColors, h, 0, 0, 1, longs),
      WIN(PresentationSpace, GpiSetMix, h, FM_OVERPAINT),
      WIN(PresentationSpace, GpiQueryMix, h),
      WIN(PresentationSpace, GpiSetBackMix, h, BM_LEAVEALONE),
      WIN(PresentationSpace, GpiQueryBackMix, h),
      WIN(PresentationSpace, GpiSetPattern, h, PATSYM_SOLID),
      WIN(PresentationSpace, GpiQueryPattern, h),
      WIN(PresentationSpace, GpiSetLineType, h, LINETYPE_SOLID),
      WIN(PresentationSpace, GpiQueryLineType, h),
      WIN(PresentationSpace, GpiMove, h, &p),
      WIN(PresentationSpace, GpiQueryCurrentPosition, h, &p),
      WIN(PresentationSpace, GpiLine, h, &p),
      WIN(PresentationSpace, GpiPolyLine, h, 1, &p),
      WIN(PresentationSpace, GpiBox, h, DRO_OUTLINE, &p, 0, 0),
      WIN(PresentationSpace, GpiSetArcParams, h, &arc),
      WIN(PresentationSpace, GpiQueryArcParams, h, &arc),
      WIN(PresentationSpace, GpiPartialArc, h, &p, FIXED{0x10000}, 0, FIXED{90 << 16}),
      WIN(PresentationSpace, GpiFullArc, h, DRO_OUTLINE, FIXED{0x10000}),
      WIN(PresentationSpace, GpiBeginArea, h, BA_BOUNDARY),
      WIN(PresentationSpace, GpiEndArea, h),
      WIN(PresentationSpace, GpiSetPel, h, &p),
      WIN(PresentationSpace, GpiQueryPel, h, &p),
      WIN(PresentationSpace, GpiCreateRegion, h, 1, &r),
      WIN(PresentationSpace, GpiQueryClipRegion, h),
      WIN(PresentationSpace, GpiSetBitmap, h, 0),
      WIN(PresentationSpace, GpiCreateBitmap, h, &bih, 0, nullptr, nullptr),
      WIN(PresentationSpace, GpiQueryBitmapBits, h, 0, 1, bits, &bmi),
      WIN(PresentationSpace, GpiSetBitmapBits, h, 0, 1, bits, &bmi),
      WIN(PresentationSpace, GpiDrawBits, h, bits, &bmi, 4, four, ROP_SRCCOPY, BBO_IGNORE),
      WIN(PresentationSpace, GpiBitBlt, h, l.hps, 3, four, ROP_SRCCOPY, BBO_IGNORE),
      WIN(PresentationSpace, GpiBitBlt, l.hps, h, 3, four, ROP_SRCCOPY, BBO_IGNORE),
      WIN(PresentationSpace, GpiWCBitBlt, h, 0, 4, four, ROP_PATCOPY, BBO_IGNORE),
      WIN(PresentationSpace, GpiCreateLogFont, h, nullptr, 1, &fat),
      WIN(PresentationSpace, GpiDeleteSetId, h, 1),
      WIN(PresentationSpace, GpiSetCharSet, h, 0),
      WIN(PresentationSpace, GpiQueryCharSet, h),
      WIN(PresentationSpace, GpiSetCharBox, h, &sizef),
      WIN(PresentationSpace, GpiQueryCharBox, h, &sizef),
      WIN(PresentationSpace, GpiQueryFontMetrics, h, sizeof fm, &fm),
      WIN(PresentationSpace, GpiQueryFonts, h, QF_PUBLIC, nullptr, longs, sizeof fm, &fm),
      WIN(PresentationSpace, GpiCharStringAt, h, &p, 1, "x"),
      WIN(PresentationSpace, GpiCharString, h, 1, "x"),
      WIN(PresentationSpace, GpiCharStringPosAt, h, &p, nullptr, 0, 1, "x", nullptr),
      WIN(PresentationSpace, GpiQueryCharStringPos, h, 0, 1, "x", nullptr, four),
      WIN(PresentationSpace, GpiConvert, h, CVTC_WORLD, CVTC_DEVICE, 1, &p),
      // regions
      WIN(Region, GpiDestroyRegion, l.hps, h),
      WIN(Region, GpiSetRegion, l.hps, h, 1, &r),
      WIN(Region, GpiCombineRegion, l.hps, h, l.hrgn, l.hrgn, CRGN_OR),
      WIN(Region, GpiCombineRegion, l.hps, l.hrgn, h, l.hrgn, CRGN_OR),
      WIN(Region, GpiOffsetRegion, l.hps, h, &p),
      WIN(Region, GpiQueryRegionBox, l.hps, h, &r),
      WIN(Region, GpiQueryRegionRects, l.hps, h, nullptr, &rgnrect, rects),
      WIN(Region, GpiPtInRegion, l.hps, h, &p),
      WIN(Region, GpiSetClipRegion, l.hps, h, &oldClip),
      WIN(Region, WinInvalidateRegion, l.hwnd, h, FALSE),
      WIN(Region, WinScrollWindow, l.hwnd, 1, 1, nullptr, nullptr, h, nullptr, 0),
      // bitmaps
      WIN(Bitmap, GpiSetBitmap, l.hps, h),
      WIN(Bitmap, GpiDeleteBitmap, h),
      WIN(Bitmap, GpiQueryBitmapInfoHeader, h, &bih),
      WIN(Bitmap, GpiWCBitBlt, l.hps, h, 4, four, ROP_SRCCOPY, BBO_IGNORE),
      // the control program
      DOS(EventSem, DosCloseEventSem, h),
      DOS(EventSem, DosPostEventSem, h),
      DOS(EventSem, DosResetEventSem, h, &ul),
      DOS(EventSem, DosWaitEventSem, h, 0),
      DOS(EventSem, DosStartTimer, 1000, h, &htimer),
      DOS(EventSem, DosReadQueue, l[Kind::Queue], &request, &ul, &pv, 0, DCWW_NOWAIT, nullptr, h),
      DOS(EventSem, DosPeekQueue, l[Kind::Queue], &request, &ul, &pv, &ul, DCWW_NOWAIT, nullptr, h),
      DOS(MutexSem, DosCloseMutexSem, h),
      DOS(MutexSem, DosRequestMutexSem, h, 0),
      DOS(MutexSem, DosReleaseMutexSem, h),
      DOS(Queue, DosCloseQueue, h),
      DOS(Queue, DosWriteQueue, h, 0, 0, nullptr, 0),
      DOS(Queue, DosQueryQueue, h, &ul),
      DOS(Queue, DosReadQueue, h, &request, &ul, &pv, 0, DCWW_NOWAIT, nullptr, 0),
      DOS(Queue, DosPeekQueue, h, &request, &ul, &pv, &ul, DCWW_NOWAIT, nullptr, 0),
      DOS(Timer, DosStopTimer, h),
      DOS(Module, DosFreeModule, h),
      DOS(Module, DosQueryModuleName, h, sizeof text, text),
      DOS(Module, DosQueryProcAddr, h, 0, "WinInitialize", &pfn),
      DOS(Module, DosGetResource, h, 1, 1, &pv),
      DOS(Module, DosQueryResourceSize, h, 1, 1, &ul),
      WIN(Module, WinLoadString, l.hab, h, 1, sizeof text, text),
      WIN(Module, WinLoadPointer, HWND_DESKTOP, h, 1),
      WIN(Module, WinLoadIcon, HWND_DESKTOP, h, 1),
  };
}

#undef WIN
#undef DOS

// The error a call of each kind gives for a handle that is not one of its.
ULONG invalidHandleError(Kind k) {
  // The first test compares against exactly these codes, so a call that refuses a handle with some
  // other error fails as well.
  switch (k) {
    case Kind::Window:
      return QNERR_INVALID_HWND;
    case Kind::AnchorBlock:
      return QNERR_INVALID_HAB;
    case Kind::MessageQueue:
      return QNERR_INVALID_HMQ;
    case Kind::AccelTable:
      return QNERR_INVALID_HACCEL;
    case Kind::Pointer:
      return QNERR_INVALID_HPOINTER;
    // Enumerations have no error code of their own here and share the general one for a bad
    // parameter.
    case Kind::Enumeration:
      return QNERR_INVALID_PARAMETER;
    case Kind::PresentationSpace:
      return QNERR_INVALID_HPS;
    case Kind::DeviceContext:
      return QNERR_INVALID_HDC;
    case Kind::Region:
      return QNERR_INVALID_HRGN;
    case Kind::Bitmap:
      return QNERR_INVALID_HBITMAP;
    case Kind::Module:
      return ERROR_INVALID_HANDLE;
    // Semaphores, queues and timers end up here, as the control program answers with one code for
    // them all. A newly added kind lands here too, without notice, until it gets its own case.
    default:
      return ERROR_INVALID_HANDLE;
  }
}

// rfind with position 0 can match only at the start, so this is a prefix test: "DosFreeModule"
// gives 0 and false, "WinLoadString" gives npos and true. Dev and Gpi names count as window-system
// calls.
bool isWindowSystemCall(const Call &c) { return std::string(c.name).rfind("Dos", 0) != 0; }

// Crosses the table with the live handles: 15 kinds are made, so each row is tried with the 14
// that it does not expect.
TEST_F(HandleTest, EveryCallRefusesALiveHandleOfAnotherKind) {
  UiThread ui;
  const Live live = makeLive(ui);
  // A zero here would spoil the rest: it is no live handle, and some calls take zero as a legal
  // argument. The test therefore stops at once.
  for (const auto &[kind, handle] : live.of) ASSERT_NE(handle, 0u) << static_cast<int>(kind);
  std::set<ULONG> distinct;
  // If two kinds shared a number, the set would be smaller than the map, and a call could rightly
  // accept what the loop believes to be a foreign handle.
  for (const auto &[kind, handle] : live.of) distinct.insert(handle);
  EXPECT_EQ(distinct.size(), live.of.size());

  const std::vector<Call> table = calls();
  // Mismatches are gathered rather than asserted one by one, so a single run names all the
  // offending pairs.
  std::vector<std::string> accepted;
  ui.run([&] {
    for (const Call &call : table) {
      for (const auto &[kind, handle] : live.of) {
        // With its own kind a call would succeed, and rows such as WinDestroyWindow or
        // DosCloseQueue would destroy objects that later rows depend on.
        if (kind == call.expects) continue;
        (void)WinGetLastError(live.hab);
        // The discarded WinGetLastError just before this clears any older error. Without it, a
        // call that wrongly accepted the handle could be credited with the refusal of the call
        // before it.
        ULONG error = call.run(live, handle);
        // The window system's module calls say that the resource is not
        // there: a module handle names where resources are looked for.
        if (call.expects == Kind::Module && isWindowSystemCall(call)) {
          // Only this one code is translated. A result of 0, meaning that the call went through,
          // stays as it is and is recorded below.
          if (error == QNERR_RESOURCE_NOT_FOUND) error = ERROR_INVALID_HANDLE;
        }
        // Catches two cases: an error of 0, where the handle was taken, and a refusal under the
        // wrong code. The number in the message tells them apart.
        if (error != invalidHandleError(call.expects)) {
          accepted.push_back(std::string(call.name) + " took kind " + std::to_string(static_cast<int>(kind)) +
                             " (error " + std::to_string(error) + ")");
        }
      }
    }
  });
  // The lambda is called on the spot to join the messages, one to a line. The streamed part is
  // evaluated only when the expectation fails.
  EXPECT_TRUE(accepted.empty()) << [&] {
    std::string all;
    for (const std::string &a : accepted) all += a + "\n";
    return all;
  }();
  // Every object is still alive: nothing was destroyed through a wrong handle.
  ui.run([&] {
    // These two objects are probed through their own handles. RGN_NULL says that the region is
    // still known and still empty as created, whereas a destroyed one would give RGN_ERROR.
    EXPECT_TRUE(WinIsWindow(live.hab, live.hwnd));
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(live.hps, live.hrgn, &box), RGN_NULL);
  });
}

TEST_F(HandleTest, ManyWindowsComeAndGoWithoutTakingTheHandleOfALiveSpace) {
  UiThread ui;
  // A window that went before the others were made leaves its place free.
  const HWND early = ui.createWindow(HWND_DESKTOP, 0, 0, 1, 1);
  // Destroying the window before makeLive runs gives the later objects a chance to meet a place
  // that has been used already, and the loop below then keeps creating windows beside them.
  ui.run([&] { WinDestroyWindow(early); });
  const Live live = makeLive(ui);
  ui.run([&] {
    // A failing ASSERT returns only from this lambda, which ends the loop; the lambda must
    // therefore return void.
    for (int i = 0; i < 60000; ++i) {
      const HWND w =
          WinCreateWindow(HWND_DESKTOP, kRecorderClass, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr);
      ASSERT_NE(w, 0u);
      // Compares the new window with the live handles of the 14 other kinds. The live window is
      // left out because it belongs to the same kind.
      for (const auto &[kind, handle] : live.of) {
        if (kind != Kind::Window) {
          ASSERT_NE(w, handle) << "cycle " << i;
        }
      }
      ASSERT_TRUE(WinDestroyWindow(w));
      // Asked right after a window has gone: the number of the live presentation space must not
      // pass for a window at any point of the cycle.
      ASSERT_FALSE(WinIsWindow(live.hab, live.hps)) << "cycle " << i;
    }
  });
}

// One kind of each of the control program, the window manager and the
// graphics engine (the table is the same for all).
TEST(HandleTable, AMillionCyclesOfOneKindNeverReviveAStaleHandle) {
  for (const Kind kind : {Kind::EventSem, Kind::Window, Kind::Region}) {
    const auto k = static_cast<uint32_t>(kind);
    handles::HandleTable<int> table(kind);
    // Stays in the table throughout, so the loop also shows that reusing slots leaves a
    // neighbour's handle and value alone.
    const uint32_t kept = table.add(std::make_unique<int>(0));  // a live neighbour
    const uint32_t stale = table.add(std::make_unique<int>(1));
    ASSERT_NE(stale, 0u);
    EXPECT_EQ(handles::kindBitsOf(stale), k);
    EXPECT_GE(stale, 0x08000000u);
    // Removed before the loop starts, which frees its slot for the handles to come while its
    // number must stay dead.
    table.remove(stale);
    // Each cycle adds one object and removes it again, so the table never holds more than two and
    // cannot fill up, however many handles it gives out.
    for (int i = 0; i < 1000000; ++i) {
      const uint32_t h = table.add(std::make_unique<int>(i));
      ASSERT_NE(h, stale) << "kind " << k << " cycle " << i;
      ASSERT_NE(h, kept);
      // Looked up while h is still alive, so the stale handle must miss even if its old slot is
      // occupied again.
      ASSERT_EQ(table.get(stale), nullptr);
      table.remove(h);
    }
    EXPECT_EQ(*table.get(kept), 0);
    // Only the neighbour is left: each object added in the loop was really removed.
    EXPECT_EQ(table.size(), 1u);
  }
}

TEST(HandleTable, EveryKindTagsItsHandles) {
  // Starts at 1, leaving out zero, and includes Last. The cast assumes that the kinds are numbered
  // without gaps, so a new kind is covered only if Last moves with it.
  for (uint32_t k = 1; k <= static_cast<uint32_t>(Kind::Last); ++k) {
    handles::HandleTable<int> table(static_cast<Kind>(k));
    const uint32_t h = table.add(std::make_unique<int>(1));
    EXPECT_EQ(handles::kindBitsOf(h), k);
    // The lower bound has to hold for the smallest kind number too, and for the very first handle
    // of a fresh table.
    EXPECT_GE(h, 0x08000000u);
  }
}

TEST(HandleTable, AFullTableRefusesAndAHandleOfAnotherTableIsNotFound) {
  handles::HandleTable<int> regions(Kind::Region);
  handles::HandleTable<int> bitmaps(Kind::Bitmap);
  std::vector<uint32_t> all;
  // Fills the table to its limit; the handles are kept so that one can be removed and all of them
  // tried on the other table.
  for (uint32_t i = 0; i < handles::HandleTable<int>::kMaxSlots; ++i) {
    all.push_back(regions.add(std::make_unique<int>(1)));
  }
  // Zero is the table's answer when it has no slot left, which is why callers compare a new handle
  // with zero.
  EXPECT_EQ(regions.add(std::make_unique<int>(2)), 0u);
  const uint32_t bitmap = bitmaps.add(std::make_unique<int>(3));
  // The bitmap table holds one object, so a lookup that went by slot alone could find it through
  // one of these region handles.
  for (uint32_t h : all) ASSERT_EQ(bitmaps.get(h), nullptr);
  // The opposite direction: all region slots are occupied at this point, so the null cannot come
  // from an empty slot and must come from the kind.
  EXPECT_EQ(regions.get(bitmap), nullptr);
  // A freed slot is taken again when nothing else is left.
  regions.remove(all[5]);
  // Exactly one slot is free now, so this object has to take the place of all[5]. It must still
  // get a different number, and the old handle must go on finding nothing.
  const uint32_t again = regions.add(std::make_unique<int>(4));
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, all[5]);
  EXPECT_EQ(regions.get(all[5]), nullptr);
}

// Repeats the table's promise through the graphics calls themselves, with creation, destruction
// and error reporting included.
TEST_F(HandleTest, AMillionRegionsComeAndGoWithoutRevivingTheFirst) {
  UiThread ui;
  ui.run([&] {
    const HDC hdc = DevOpenDC(ui.hab(), OD_MEMORY, "*", 0, nullptr, 0);
    SIZEL size{0, 0};
    const HPS hps = GpiCreatePS(ui.hab(), hdc, &size, PU_PELS | GPIA_ASSOC);
    // Destroyed at once, so that its number is stale before the long run begins.
    const HRGN first = GpiCreateRegion(hps, 0, nullptr);
    ASSERT_TRUE(GpiDestroyRegion(hps, first));
    for (int i = 0; i < 1000000; ++i) {
      const HRGN r = GpiCreateRegion(hps, 0, nullptr);
      ASSERT_NE(r, first) << "cycle " << i;
      ASSERT_TRUE(GpiDestroyRegion(hps, r));
    }
    RECTL box;
    EXPECT_EQ(GpiQueryRegionBox(hps, first, &box), RGN_ERROR);
    // Read directly after the failed query, since a later call on this thread could replace the
    // error. It shows that the query failed because of the region handle and not the space.
    EXPECT_EQ(WinGetLastError(ui.hab()), QNERR_INVALID_HRGN);
    // The space goes first because it is associated with the device context, which is closed after
    // it.
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
  });
}

}  // namespace
}  // namespace qntest
