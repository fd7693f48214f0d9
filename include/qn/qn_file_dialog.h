// The controls of the file dialog (WinFileDlg), by their ids in the
// dialog's client window (FID_CLIENT of its frame), for programs and tests
// that look at a dialog while it is open.
#pragma once

#include "qn/qn.h"

namespace qn::filedlg {

inline constexpr ULONG kPathLineId = 0x0F01;  // static: the current folder, or why a choice was refused
inline constexpr ULONG kFoldersLabelId = 0x0F02;
inline constexpr ULONG kFilesLabelId = 0x0F03;
inline constexpr ULONG kFolderListId = 0x0F04;  // list box: ".." (below the root) and the subfolders
inline constexpr ULONG kFileListId = 0x0F05;    // list box: the files matching the pattern
inline constexpr ULONG kNameLabelId = 0x0F06;
inline constexpr ULONG kNameFieldId = 0x0F07;  // entry field: the pattern or the file name
inline constexpr ULONG kOkButtonId = DID_OK;
inline constexpr ULONG kCancelButtonId = DID_CANCEL;

// The class of the dialog's client window.
inline constexpr const char *kClientClass = "QN.FileDialog";

}  // namespace qn::filedlg
