// What Frame and Dialog share on the Java side: the title and whether the
// window may be resized, each kept in the window's field and given to its
// peer when it has one.
#pragma once

#include "kovai/vm.hpp"

namespace java::awt {

// getTitle, setTitle (a non-null title goes to the peer's pSetTitle),
// isResizable and setResizable, over the fields title and resizable.
void addTitleMethods(vm::ClassBuilder &b);

// The fields a new frame or dialog starts with: its title, resizable.
void setUpTitle(HObject *window, HObject *title);

}  // namespace java::awt
