// velk.awt.oryn.OrynGraphics, the graphics of this toolkit, seen from C++.
//
// A graphics draws into a component peer's window (constructor
// "(Lvelk/awt/oryn/MComponentPeer;)V") or copies another graphics
// ("(Lvelk/awt/oryn/OrynGraphics;)V", or create()). Colour, font and the
// translation are Java fields; everything else is the native side's.
#pragma once

#include "kovai/vm.hpp"

namespace velk::awt::oryn {

inline constexpr const char *kOrynGraphicsClass = "velk/awt/oryn/OrynGraphics";

// A graphics for the window of a component peer, in the colour and font of
// its target component (or of the nearest parent that has them; black and
// Dialog 12 when none has), as a peer's getGraphics gives it. Null when it
// could not be made (an exception is pending).
HObject *graphicsForPeer(HObject *peer);

// A graphics on an off-screen image's representation (black, Dialog 12),
// drawing into the image's bitmap; null when it could not be made.
HObject *graphicsForImage(HObject *rep);

}  // namespace velk::awt::oryn
