// The label peer: a QN static text control behind a Java Label. It reports
// nothing to Java; a change of alignment re-creates the control, which
// keeps its text, colours, font, enabled state, visibility and place.
#pragma once

#include "kovai/kovai.h"
#include "oryn/os_types.h"
#include "velk/awt_records.h"

// objectType OBJTYPE_LABEL. Labels take no window id.
typedef struct LabelData {
  ComponentData cd;
  PFNWP pfnwp;  // the control's own window procedure
} LabelData;

// Static style of every label: SS_TEXT | DT_VCENTER, plus the alignment.
#define AWT_LABEL_STYLE 0x0401u

extern "C" {

MRESULT LabelSubClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // extern "C"
