#include "kovaw_test/subclass.hpp"

#include <map>
#include <mutex>

namespace kovaw_test {

namespace {

struct Watch {
  WatchProc proc;
  PFNWP previous = nullptr;
};

std::mutex watchesMutex;
std::map<HWND, Watch> watches;

MRESULT watchProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Watch w;
  {
    std::lock_guard lock(watchesMutex);
    w = watches.at(hwnd);
  }
  return w.proc(w.previous, hwnd, msg, mp1, mp2);
}

}  // namespace

void subclassWith(HWND hwnd, WatchProc proc) {
  // Held across the subclassing, so that the first message finds the entry
  // complete.
  std::lock_guard lock(watchesMutex);
  Watch &w = watches[hwnd];
  w.proc = std::move(proc);
  w.previous = WinSubclassWindow(hwnd, watchProc);
}

}  // namespace kovaw_test
