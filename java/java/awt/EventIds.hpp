// The event ids and key codes of java.awt.Event, for the C++ classes of the
// Java side.
#pragma once

#include <cstdint>

namespace java::awt::event {

inline constexpr int32_t WINDOW_DESTROY = 201;
inline constexpr int32_t WINDOW_EXPOSE = 202;
inline constexpr int32_t WINDOW_ICONIFY = 203;
inline constexpr int32_t WINDOW_DEICONIFY = 204;
inline constexpr int32_t WINDOW_MOVED = 205;

inline constexpr int32_t KEY_PRESS = 401;
inline constexpr int32_t KEY_RELEASE = 402;
inline constexpr int32_t KEY_ACTION = 403;
inline constexpr int32_t KEY_ACTION_RELEASE = 404;

inline constexpr int32_t MOUSE_DOWN = 501;
inline constexpr int32_t MOUSE_UP = 502;
inline constexpr int32_t MOUSE_MOVE = 503;
inline constexpr int32_t MOUSE_ENTER = 504;
inline constexpr int32_t MOUSE_EXIT = 505;
inline constexpr int32_t MOUSE_DRAG = 506;

inline constexpr int32_t SCROLL_LINE_UP = 601;
inline constexpr int32_t SCROLL_LINE_DOWN = 602;
inline constexpr int32_t SCROLL_PAGE_UP = 603;
inline constexpr int32_t SCROLL_PAGE_DOWN = 604;
inline constexpr int32_t SCROLL_ABSOLUTE = 605;

inline constexpr int32_t LIST_SELECT = 701;
inline constexpr int32_t LIST_DESELECT = 702;

inline constexpr int32_t ACTION_EVENT = 1001;
inline constexpr int32_t GOT_FOCUS = 1004;
inline constexpr int32_t LOST_FOCUS = 1005;

// Modifier bits.
inline constexpr int32_t SHIFT_MASK = 1;
inline constexpr int32_t CTRL_MASK = 2;
inline constexpr int32_t META_MASK = 4;
inline constexpr int32_t ALT_MASK = 8;

// Key codes of the keys without a character of their own.
inline constexpr int32_t HOME = 1000;
inline constexpr int32_t END = 1001;
inline constexpr int32_t PGUP = 1002;
inline constexpr int32_t PGDN = 1003;
inline constexpr int32_t UP = 1004;
inline constexpr int32_t DOWN = 1005;
inline constexpr int32_t LEFT = 1006;
inline constexpr int32_t RIGHT = 1007;
inline constexpr int32_t F1 = 1008;
inline constexpr int32_t F12 = 1019;

// The signature of the constructor Event(Object target, long when, int id,
// int x, int y, int key, int modifiers, Object arg).
inline constexpr const char *kEventConstructor = "(Ljava/lang/Object;JIIIIILjava/lang/Object;)V";
inline constexpr const char *kEventClass = "java/awt/Event";

}  // namespace java::awt::event
