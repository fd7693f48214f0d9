// The file dialog peer: the record's Java side, the title a dialog's title
// request keeps in the record, and how the dialog's initial full file name
// is put together.
#pragma once

#include "kovai/kovai.h"
#include "qn/qn.h"
#include "velk/awt_frame.h"
#include "velk/awt_peers.h"
#include "velk/java_records.h"

// velk.awt.oryn.MFileDialogPeer: laid out as the dialog peer it extends.
typedef Classvelk_awt_oryn_MFramePeer Classvelk_awt_oryn_MFileDialogPeer;

// The file dialog record of a peer; none for a null peer or another kind.
FileDialogData *fileDialogRecordOfPeer(HObject *peer);

// The dialog title request on a file dialog record: the new title replaces
// the one kept for the next showing; no window is touched. Answers the
// exception to raise, or null.
const char *setFileDialogTitle(FileDialogData *fd, HObject *title);

// The initial full file name of a showing: the directory (cut to fit), a
// backslash unless the text is empty or already ends in one, then as much
// of the file name as still fits. Either may be null. out holds
// QN_MAXPATH bytes and is always terminated.
void composeFullFile(const char *directory, const char *file, char (&out)[QN_MAXPATH]);
