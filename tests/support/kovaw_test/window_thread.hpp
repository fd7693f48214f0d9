// A thread with its own anchor block and message queue that pumps its queue
// and runs functions on itself, for the windows a test needs owned by a
// thread other than its own (a window's procedure runs on its owner's
// thread). Destroying it ends the loop and joins the thread; one kept for
// the whole process is made with new and never destroyed.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "qn/qn.h"

namespace kovaw_test {

class WindowThread {
 public:
  // setup runs first on the new thread, once its queue exists: to register
  // the window classes of the windows made there.
  explicit WindowThread(std::function<void(HAB)> setup = {});
  ~WindowThread();
  WindowThread(const WindowThread &) = delete;
  WindowThread &operator=(const WindowThread &) = delete;

  // Runs fn on the thread (between the messages it dispatches) and waits
  // until it has returned.
  void run(const std::function<void()> &fn) const;

 private:
  void loop(const std::function<void(HAB)> &setup);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool started_ = false;
  HMQ hmq_ = NULLHANDLE;
  HWND runner_ = NULLHANDLE;
};

}  // namespace kovaw_test
