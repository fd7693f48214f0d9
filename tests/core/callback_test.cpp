// Callbacks end to end: requests queued while the callback thread is busy
// in Java are merged, adopted, dropped or called in order when it gets to
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_misc.h"

namespace {

using core_test::callLog;
using Calls = std::vector<std::string>;

// Holds the real callback thread inside a Java method, queues requests behind it, then lets it go
// and compares the calls it made with the expected list. SetUp closes the gate and waits for
// block() to be logged, so the lists start with that call. finish() adds a closing action()
// request, opens the gate and returns the log once the awaited call has arrived.
class CallBacks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(core_test::toolkitUp(), nullptr);
    a = core_test::newTargetWithPeer();
    b = core_test::newTargetWithPeer();
    callLog().clear();
    // The callback thread waits in a Java method while the test queues.
    core_test::closeGate();
    issue(a, "block", "()V", {});
    ASSERT_TRUE(callLog().wait_for("block()"));
  }
  // Opens the gate even when a test stopped early, since the callback thread would otherwise stay
  // blocked for the tests that follow.
  void TearDown() override { core_test::openGate(); }

  static void issue(HObject *target, const char *method, const char *sig, std::vector<intptr_t> w) {
    IssueCallBack(core_test::newCallBack(target, method, sig, std::move(w)));
  }
  // Lets the callback thread go on and waits until it has called `last`.
  Calls finish(const std::string &last = "action()") {
    // Queued last and not merged with others, so once it is logged the requests ahead of it have
    // been dealt with.
    issue(a, "action", "()V", {});
    core_test::openGate();
    EXPECT_TRUE(callLog().wait_for(last));
    return callLog().calls();
  }

  HObject *a = nullptr;
  HObject *b = nullptr;
};

TEST_F(CallBacks, RepaintsOfOneComponentAreCalledOnceOthersStayInOrder) {
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 10, 10});
  issue(b, "handleRepaint", "(IIII)V", {1, 2, 3, 4});
  issue(a, "handleRepaint", "(IIII)V", {5, 5, 10, 10});
  issue(a, "handleRepaint", "(IIII)V", {20, 0, 5, 5});
  // The merged repaint is called at the place of the first one, ahead of the repaint of b that was
  // queued between them.
  EXPECT_EQ(finish(), (Calls{"block()", "handleRepaint(0,0,25,15)", "handleRepaint(1,2,3,4)", "action()"}));
}

TEST_F(CallBacks, OnlyTheLastOfAScrollBurstIsCalled) {
  issue(a, "lineUp", "(I)V", {1});
  issue(b, "dragAbsolute", "(I)V", {2});
  issue(a, "lineDown", "(I)V", {3});
  // The request for b is swallowed as well, because scroll requests replace each other across
  // targets.
  EXPECT_EQ(finish(), (Calls{"block()", "lineDown(3)", "action()"}));
}

TEST_F(CallBacks, ALaterScrollIsCalledAheadOfARepaintBetween) {
  issue(a, "pageDown", "(I)V", {1});
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 1, 1});
  issue(a, "pageUp", "(I)V", {2});
  // The later scroll takes the place of the earlier one at the head of the queue, and so overtakes
  // the repaint.
  EXPECT_EQ(finish(), (Calls{"block()", "pageUp(2)", "handleRepaint(0,0,1,1)", "action()"}));
}

TEST_F(CallBacks, ATargetThatLostItsPeerIsDropped) {
  HObject *gone = core_test::newTargetWithoutPeer();
  issue(gone, "action", "()V", {});
  issue(b, "gotFocus", "(I)V", {1});
  EXPECT_EQ(finish(), (Calls{"block()", "gotFocus(1)", "action()"}));
}

TEST_F(CallBacks, AnExceptionOrABadWordCountDoesNotStopTheThread) {
  kovaz::test::Capture capture(AWT_MASK_CALLBACK);
  issue(a, "fail", "()V", {});
  CallBackData *bad = core_test::newCallBack(a, "handleMoved", "(II)V", {1, 2});
  // An entry has seven words, p1 to p7, so a count of 8 matches no possible call. It is traced and
  // skipped, and the request behind it is still called.
  bad->parmCount = 8;
  IssueCallBack(bad);
  issue(b, "handleMoved", "(II)V", {3, 4});
  EXPECT_EQ(finish(), (Calls{"block()", "fail()", "handleMoved(3,4)", "action()"}));
  EXPECT_TRUE(capture.contains("Exception occurred!"));
  EXPECT_TRUE(capture.contains("oops shouldn't be here! - duff parmCount value 8"));
  EXPECT_TRUE(capture.contains("Call back request"));
}

}  // namespace
