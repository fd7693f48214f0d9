// The standard frame window (class WC_FRAME): a top-level window with a
// border, a title bar with its text, the system-menu button (showing the
// frame icon), the minimise and maximise buttons, a menu bar row for the
// child with id FID_MENU, and the client window (id FID_CLIENT) in what is
// left. WinCreateStdWindow (qn.h) makes a frame and its client together.
//
// The frame paints its own decorations, tracks the pointer when the user
// drags the title bar (move) or the size border (size), asking itself
// WM_QUERYTRACKINFO first, turns clicks on its buttons into WM_SYSCOMMAND,
// and carries out the system commands: close (WM_CLOSE to the client),
// minimise, maximise, restore, hide. Frames owned by a frame move with it
// unless they have FS_NOMOVEWITHOWNER, and windows owned by a frame stay
// above it in the z-order.
//
// What follows is for tests and tools that need to know where the pieces
// of a frame are; programs use the window messages.
#pragma once

#include <cstdint>

#include "qn/qn.h"

namespace qn::frame {

// What a point of a frame is on.
enum class Part : uint8_t {
  Outside,
  Client,      // the client window or anything else inside the frame's children
  Border,      // the border (sizing when the frame has FS_SIZEBORDER)
  TitleBar,    // the title text area
  SystemMenu,  // the system-menu button
  MinButton,
  MaxButton,  // maximise, or restore while maximised
  Menu,       // the menu bar row
};

// Where a frame's pieces lie, in frame coordinates (right and top
// exclusive); an absent piece has an empty rectangle.
struct Layout {
  LONG border = 0;   // width of the border on every side
  RECTL titleRow{};  // the whole row: buttons and title text
  RECTL titleBar{};  // the title text area between the buttons
  RECTL systemMenu{};
  RECTL minButton{};
  RECTL maxButton{};
  RECTL menu{};
  RECTL client{};
};

// False when hwnd is no frame window.
[[nodiscard]] bool layoutOf(HWND hwndFrame, Layout *out);
// The part under a point given in frame coordinates.
[[nodiscard]] Part partAt(HWND hwndFrame, POINTL ptl);
// The TF_ edges a press at ptl would size (0 for none): corners size two.
[[nodiscard]] ULONG sizingEdgesAt(HWND hwndFrame, POINTL ptl);

}  // namespace qn::frame
