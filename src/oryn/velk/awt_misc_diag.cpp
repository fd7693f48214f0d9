// Tracing and the error conventions: every trace record and every error
// report of the library is written here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kovai/kovai.h"
#include "kovaz/kovaz.h"
#include "oryn/oryn.h"
#include "qn/qn.h"
#include "qn/qn_gpi.h"
#include "velk/awt_diag.h"
#include "velk/awt_misc.h"
#include "velk/awt_peer_lookup.h"

namespace {

// Errors are formatted into a buffer of this size, not through the trace
// library, so that a report still goes out when memory is short.
constexpr std::size_t kErrorTextSize = 256;

void releaseText(char *text) {
  if (text != nullptr) DosFreeMem(text);
}

void writeMessage(ULONG mask, const char *text) {
  if (AwtTraceOn(mask)) ERZTRACE32(ERZ_KIND_MESSAGE, mask, text, nullptr, nullptr);
}

// One field of a font structure in a dump: its name as shown, where it is
// and how its value is written.
enum class DumpKind { Unsigned16, Signed16, Flags16, Long, Text, Byte };
struct DumpField {
  const char *name;
  std::size_t offset;
  DumpKind kind;
  std::size_t size;  // of a Text field
};

#define DUMP_FIELD(record, field, kind) \
  DumpField { #field, offsetof(record, field), DumpKind::kind, sizeof(record::field) }
#define DUMP_FLAGS(record, field) \
  DumpField { #field " (hex)", offsetof(record, field), DumpKind::Flags16, sizeof(record::field) }

constexpr DumpField kFattrsFields[] = {
    DUMP_FIELD(FATTRS, usRecordLength, Unsigned16),
    DUMP_FLAGS(FATTRS, fsSelection),
    DUMP_FIELD(FATTRS, lMatch, Long),
    DUMP_FIELD(FATTRS, szFacename, Text),
    DUMP_FIELD(FATTRS, usCodePage, Unsigned16),
    DUMP_FLAGS(FATTRS, fsFontUse),
    DUMP_FIELD(FATTRS, lMaxBaselineExt, Long),
    DUMP_FIELD(FATTRS, lAveCharWidth, Long),
};

constexpr DumpField kFontMetricsFields[] = {
    DUMP_FIELD(FONTMETRICS, szFacename, Text),
    DUMP_FIELD(FONTMETRICS, szFamilyname, Text),
    DUMP_FIELD(FONTMETRICS, szFontFile, Text),
    DUMP_FIELD(FONTMETRICS, lMatch, Long),
    DUMP_FLAGS(FONTMETRICS, fsDefn),
    DUMP_FLAGS(FONTMETRICS, fsSelection),
    DUMP_FIELD(FONTMETRICS, usCodePage, Unsigned16),
    DUMP_FIELD(FONTMETRICS, usWeightClass, Unsigned16),
    DUMP_FIELD(FONTMETRICS, sFirstChar, Signed16),
    DUMP_FIELD(FONTMETRICS, sLastChar, Signed16),
    DUMP_FIELD(FONTMETRICS, sDefaultChar, Signed16),
    DUMP_FIELD(FONTMETRICS, sNominalPointSize, Signed16),
    DUMP_FIELD(FONTMETRICS, sXDeviceRes, Signed16),
    DUMP_FIELD(FONTMETRICS, sYDeviceRes, Signed16),
    DUMP_FIELD(FONTMETRICS, lEmHeight, Long),
    DUMP_FIELD(FONTMETRICS, lXHeight, Long),
    DUMP_FIELD(FONTMETRICS, lMaxAscender, Long),
    DUMP_FIELD(FONTMETRICS, lMaxDescender, Long),
    DUMP_FIELD(FONTMETRICS, lInternalLeading, Long),
    DUMP_FIELD(FONTMETRICS, lExternalLeading, Long),
    DUMP_FIELD(FONTMETRICS, lMaxBaselineExt, Long),
    DUMP_FIELD(FONTMETRICS, lAveCharWidth, Long),
    DUMP_FIELD(FONTMETRICS, lMaxCharInc, Long),
    DUMP_FIELD(FONTMETRICS, lUnderscoreSize, Long),
    DUMP_FIELD(FONTMETRICS, lUnderscorePosition, Long),
};

constexpr DumpField kPanoseFields[] = {
    DUMP_FIELD(PANOSE, bFamilyType, Byte), DUMP_FIELD(PANOSE, bSerifStyle, Byte),
    DUMP_FIELD(PANOSE, bWeight, Byte),     DUMP_FIELD(PANOSE, bProportion, Byte),
    DUMP_FIELD(PANOSE, bContrast, Byte),   DUMP_FIELD(PANOSE, bStrokeVariation, Byte),
    DUMP_FIELD(PANOSE, bArmStyle, Byte),   DUMP_FIELD(PANOSE, bLetterform, Byte),
    DUMP_FIELD(PANOSE, bMidline, Byte),    DUMP_FIELD(PANOSE, bXHeight, Byte),
};

#undef DUMP_FIELD
#undef DUMP_FLAGS

// The field of type T at `at`, which need not be aligned for T.
template <class T>
T fieldAt(const unsigned char *at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// One message per field, the name left-justified to `width` columns after
// `indent`.
template <std::size_t N>
void dumpFields(const void *record, const DumpField (&fields)[N], const char *indent, int width) {
  const auto *base = static_cast<const unsigned char *>(record);
  for (const DumpField &f : fields) {
    const unsigned char *at = base + f.offset;
    switch (f.kind) {
      case DumpKind::Unsigned16:
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= %u", indent, width, f.name, (unsigned)fieldAt<USHORT>(at));
        break;
      case DumpKind::Signed16:
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= %d", indent, width, f.name, (int)fieldAt<SHORT>(at));
        break;
      case DumpKind::Flags16:
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= %x", indent, width, f.name, (unsigned)fieldAt<USHORT>(at));
        break;
      case DumpKind::Long:
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= %li", indent, width, f.name, (long)fieldAt<LONG>(at));
        break;
      case DumpKind::Text:
        // A name that fills its array has no terminator.
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= '%.*s'", indent, width, f.name, (int)f.size,
                       reinterpret_cast<const char *>(at));
        break;
      case DumpKind::Byte:
        AWT_TRACE_MASK(AWT_MASK_FONT, "%s%-*s= %x", indent, width, f.name, (unsigned)*at);
        break;
    }
  }
}

// Makes a call whose answer 0 may also mean it failed: a failure (0 with an
// error code that `failed` counts) is reported and, where the call may be
// made twice, made once more.
enum class Again { No, Yes };
bool anyError(ERRORID) { return true; }
template <class Call, class Failed = bool (*)(ERRORID)>
auto zeroOrFailure(Call call, Again again, const char *file, int line, Failed failed = anyError) {
  (void)WinGetLastError(NULLHANDLE);  // an earlier failure's code is not this call's
  auto result = call();
  if (result == decltype(result){}) {
    if (const ERRORID error = WinGetLastError(NULLHANDLE); error != 0 && failed(error)) {
      AwtQNErrorOf(file, line, error);
      if (again == Again::Yes) result = call();
    }
  }
  return result;
}

}  // namespace

extern "C" {

void DumpFontAttrs(const FATTRS *pfa) {
  AWT_ENTRY(AWT_MASK_FONT, "pfa=%p", static_cast<const void *>(pfa));
  AWT_TRACE("FATTRS:");
  if (pfa != nullptr) dumpFields(pfa, kFattrsFields, "", 21);
  AWT_EXIT_VOID(1);
}

void DumpFontMetrics(const FONTMETRICS *pfm) {
  AWT_ENTRY(AWT_MASK_FONT, "pfm=%p", static_cast<const void *>(pfm));
  AWT_TRACE("FONTMETRICS:");
  if (pfm != nullptr) {
    dumpFields(pfm, kFontMetricsFields, "", 21);
    AWT_TRACE("PANOSE structure (in hex):");
    dumpFields(&pfm->panose, kPanoseFields, "    ", 19);
  }
  AWT_EXIT_VOID(1);
}

void AwtTraceMsgFmt(ULONG mask, char *text) {
  ERZTRACE32(ERZ_KIND_MESSAGE, mask, text, nullptr, nullptr);
  releaseText(text);
}

void AwtTraceEntryFmt(ULONG mask, const char *function, const char *file, char *text) {
  ERZTRACE32(ERZ_KIND_ENTRY, mask, function, text, file);
  releaseText(text);
}

void AwtTraceEntryText(ULONG mask, const char *function, const char *file, const char *text) {
  ERZTRACE32(ERZ_KIND_ENTRY, mask, function, text, file);
}

void AwtTraceExitText(ULONG mask, const char *function, ULONG rsn, const char *result) {
  // A result that could not be formatted is shown as empty rather than
  // handed to %s as a null pointer.
  char *text = ERZFMT32("rsn=%lu:%s", (unsigned long)rsn, result != nullptr ? result : "");
  ERZTRACE32(ERZ_KIND_EXIT, mask, function, text, nullptr);
  releaseText(text);
}

void AwtTraceExitFmt(ULONG mask, const char *function, ULONG rsn, char *result) {
  AwtTraceExitText(mask, function, rsn, result);
  releaseText(result);
}

void AwtTraceDump(ULONG mask, const void *p, ULONG cb) {
  if (AwtTraceOn(mask)) ERZTRACE32(ERZ_KIND_DUMP, mask, p, &cb, nullptr);
}

APIRET AwtReleaseMutex(HMTX hmtx, const char *file, int line) {
  constexpr int kAttempts = 3;
  APIRET rc = NO_ERROR;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    rc = DosReleaseMutexSem(hmtx);
    if (rc == NO_ERROR) break;
    AwtOrynError(file, line, rc);
  }
  return rc;
}

void AwtOrynError(const char *file, int line, APIRET rc) {
  char text[kErrorTextSize];
  std::snprintf(text, sizeof text, "*Error* File:%s Line:%i (Oryn error) rc=%lu", file, line,
                (unsigned long)rc);
  writeMessage(AWT_MASK_ERROR, text);
  DosBeep(2048, 500);
}

void AwtQNError(const char *file, int line) { AwtQNErrorOf(file, line, WinGetLastError(NULLHANDLE)); }

void AwtQNErrorOf(const char *file, int line, ULONG error) {
  char text[kErrorTextSize];
  std::snprintf(text, sizeof text, "*Error* File:%s Line:%i (QN error %x)", file, line, (unsigned)error);
  writeMessage(AWT_MASK_ERROR, text);
  DosBeep(2048, 100);
}

MRESULT AwtSendAgainOnFailure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char *file, int line) {
  return zeroOrFailure([&] { return WinSendMsg(hwnd, msg, mp1, mp2); }, Again::Yes, file, line);
}

MRESULT AwtSendReportingFailure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, const char *file, int line) {
  return zeroOrFailure([&] { return WinSendMsg(hwnd, msg, mp1, mp2); }, Again::No, file, line);
}

HWND AwtQueryWindowAgainOnFailure(HWND hwnd, LONG cmd, const char *file, int line) {
  return zeroOrFailure([&] { return WinQueryWindow(hwnd, cmd); }, Again::Yes, file, line);
}

PVOID AwtQueryWindowPtrAgainOnFailure(HWND hwnd, LONG index, const char *file, int line) {
  // A window without window words, or one that went meanwhile, has none,
  // and that is no error.
  auto failed = [hwnd](ERRORID error) {
    return error != QNERR_INVALID_INDEX && WinIsWindow(serverHab(), hwnd);
  };
  return zeroOrFailure([&] { return WinQueryWindowPtr(hwnd, index); }, Again::Yes, file, line, failed);
}

ULONG CheckQN(ULONG result, ULONG failValue, const char *text, const char *file, int line) {
  AWT_TRACE_MASK(AWT_MASK_IMAGE, "QN call: %s(%d) %s returns %#x", file, line, text, (unsigned)result);
  if (result == failValue) {
    AWT_TRACE_MASK(AWT_MASK_ERROR, "*Error*: %x %s(%d) %s", (unsigned)WinGetLastError(NULLHANDLE), file, line,
                   text);
    DosBeep(2048, 100);
  }
  return result;
}

void AwtSignal(const char *ename, const char *message) {
  AWT_TRACE_MASK(AWT_MASK_ERROR, "*Exception*: %s", ename);
  SignalError(nullptr, ename, message);
}

}  // extern "C"
