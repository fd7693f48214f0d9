// The callback queue without the callback thread: what Collapse makes of
// the entries waiting behind a request, and how MakeCallBack calls Java.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_support.hpp"
#include "kovai/vm.hpp"
#include "kovaz/kovaz_test.h"
#include "oryn/fault.h"
#include "oryn/oryn.h"
#include "oryn/oryn_test.h"
#include "velk/awt_diag.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace {

using core_test::newCallBack;

// Puts requests into the callback queue and takes them out again on the test's own thread, so that
// what Collapse leaves behind can be seen exactly. A test issues entries, takes the oldest with
// first(), passes it to Collapse and compares the text from describe() with the expected call;
// rest() then drains and lists what stayed queued. Whoever takes an entry out owns it, so tests
// release the result of Collapse with awtFree. The tests of MakeCallBack at the end skip the queue
// and hand over an entry directly.
std::string describe(const CallBackData *cd) {
  std::string s = std::string(cd->methodName) + "(";
  const intptr_t w[] = {cd->p1, cd->p2, cd->p3, cd->p4, cd->p5, cd->p6, cd->p7};
  for (ULONG i = 0; i < cd->parmCount; ++i) s += (i ? "," : "") + std::to_string(w[i]);
  return s + ")";
}

class CallBackQueue : public testing::Test {
 protected:
  // The queue and the semaphore are globals of the process, so each is made only if it does not
  // exist yet.
  static void SetUpTestSuite() {
    if (callBackQueue == NULLHANDLE) CallBackThreadQ();
    if (peekSem == NULLHANDLE) DosCreateEventSem(nullptr, &peekSem, 0, FALSE);
    core_test::defineTestClasses();
  }
  void SetUp() override {
    ASSERT_NE(callBackQueue, NULLHANDLE);
    a = core_test::newTargetWithPeer();
    b = core_test::newTargetWithPeer();
    oryn::test::clear_beeps();
    core_test::callLog().clear();
    // Drains the queue and at the same time checks that nothing was left in it from before.
    EXPECT_TRUE(rest().empty());
  }
  void TearDown() override {
    oryn::fault::clear();
    // Called for its side effect: it removes and releases what the test left queued.
    rest();
  }

  static void issue(HObject *target, const char *method, const char *sig, std::vector<intptr_t> w) {
    IssueCallBack(newCallBack(target, method, sig, std::move(w)));
  }
  // A tick carries no data, so readers must look at ulData before treating the entry as a
  // CallBackData.
  static void tick() { DosWriteQueue(callBackQueue, CALLBACK_TIMER_TICK, 0, nullptr, 0); }

  // The oldest entry, taken out as the callback thread does.
  static CallBackData *first() {
    REQUESTDATA rq{};
    ULONG cb = 0;
    PVOID data = nullptr;
    BYTE prio = 0;
    // Does not wait, so an empty queue fails this check instead of hanging the test. The caller
    // takes over the entry.
    EXPECT_EQ(DosReadQueue(callBackQueue, &rq, &cb, &data, 0, DCWW_NOWAIT, &prio, NULLHANDLE), NO_ERROR);
    EXPECT_EQ(rq.ulData, CALLBACK_REQUEST);
    return static_cast<CallBackData *>(data);
  }

  // What is left in the queue, oldest first ("tick" for a timer tick); the
  // queue is empty afterwards.
  std::vector<std::string> rest() const {
    std::vector<std::string> left;
    for (;;) {
      REQUESTDATA rq{};
      ULONG cb = 0;
      PVOID data = nullptr;
      BYTE prio = 0;
      // With DCWW_NOWAIT an empty queue gives an error at once, and that ends the loop.
      if (DosReadQueue(callBackQueue, &rq, &cb, &data, 0, DCWW_NOWAIT, &prio, NULLHANDLE) != NO_ERROR)
        return left;
      if (rq.ulData == CALLBACK_TIMER_TICK) {
        left.push_back("tick");
      } else {
        auto *cd = static_cast<CallBackData *>(data);
        // Entries for b are marked "@b"; those for another target stay unmarked.
        left.push_back(describe(cd) + (cd->jhnd == b ? "@b" : ""));
        awtFree(cd);
      }
    }
  }

  HObject *a = nullptr;
  HObject *b = nullptr;
};

TEST_F(CallBackQueue, RepaintsOfOneTargetMergeIntoTheSmallestCoveringRectangle) {
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 10, 10});
  issue(b, "handleRepaint", "(IIII)V", {1, 1, 1, 1});
  issue(a, "handleRepaint", "(IIII)V", {5, 5, 10, 10});
  tick();
  issue(a, "handleRepaint", "(IIII)V", {20, 0, 5, 5});
  issue(a, "action", "()V", {});
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  CallBackData *cd = Collapse(first());
  // The numbers are x, y, width and height. [0,0,10,10] and [5,5,10,10] give [0,0,15,15]; adding
  // [20,0,5,5] moves the right edge to 25 and leaves the bottom at 15.
  EXPECT_EQ(describe(cd), "handleRepaint(0,0,25,15)");
  awtFree(cd);
  // The repaint of b, the tick and the action are passed over while merging and keep their order.
  EXPECT_EQ(rest(), (std::vector<std::string>{"handleRepaint(1,1,1,1)@b", "tick", "action()"}));
  EXPECT_EQ(capture.count("Collapsing repaint requests..."), 2u) << capture.text();
  EXPECT_TRUE(capture.contains("First entry is:  [0,0,10,10]"));
  EXPECT_TRUE(capture.contains("Second entry is: [5,5,10,10]"));
  EXPECT_TRUE(capture.contains("Result is:[0,0,15,15]"));
  EXPECT_TRUE(capture.contains("Result is:[0,0,25,15]"));
}

TEST_F(CallBackQueue, MergingGrowsToTheLeftAndDownwardToo) {
  issue(a, "handleRepaint", "(IIII)V", {10, 10, 5, 5});
  issue(a, "handleRepaint", "(IIII)V", {-5, -5, 2, 2});
  CallBackData *cd = Collapse(first());
  // The smaller left and top edges are -5 and the larger right and bottom edges are 15, so width
  // and height become 20.
  EXPECT_EQ(describe(cd), "handleRepaint(-5,-5,20,20)");
  awtFree(cd);
}

TEST_F(CallBackQueue, TheLatestScrollRequestIsAdoptedWhateverItsTarget) {
  issue(a, "lineUp", "(I)V", {1});
  issue(b, "dragAbsolute", "(I)V", {2});
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 1, 1});
  issue(a, "lineDown", "(I)V", {3});
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  CallBackData *cd = Collapse(first());
  EXPECT_EQ(describe(cd), "lineDown(3)");
  awtFree(cd);
  // Two adoptions: dragAbsolute(2) replaces lineUp(1), although it belongs to b, and lineDown(3)
  // then replaces that.
  EXPECT_EQ(capture.count("Later scroll call back entry being adopted..."), 2u);
  EXPECT_EQ(rest(), (std::vector<std::string>{"handleRepaint(0,0,1,1)"}));
}

TEST_F(CallBackQueue, APageUpReplacesAPageDownAheadOfARepaint) {
  issue(a, "pageDown", "(I)V", {1});
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 1, 1});
  issue(a, "pageUp", "(I)V", {2});
  CallBackData *cd = Collapse(first());
  EXPECT_EQ(describe(cd), "pageUp(2)");
  awtFree(cd);
  EXPECT_EQ(rest(), (std::vector<std::string>{"handleRepaint(0,0,1,1)"}));
}

TEST_F(CallBackQueue, OtherRequestsAreNeitherMergedNorMerging) {
  issue(a, "action", "()V", {});
  issue(a, "action", "()V", {});
  issue(a, "handleExpose", "(IIII)V", {0, 0, 1, 1});
  CallBackData *cd = Collapse(first());
  EXPECT_EQ(describe(cd), "action()");
  awtFree(cd);
  // Two equal actions both survive, and handleExpose is not taken for a repaint although it has
  // the same signature.
  EXPECT_EQ(rest(), (std::vector<std::string>{"action()", "handleExpose(0,0,1,1)"}));
}

TEST_F(CallBackQueue, AnEntryThatCannotBeTakenOutStaysQueuedAndUnmerged) {
  issue(a, "handleRepaint", "(IIII)V", {0, 0, 10, 10});
  issue(a, "handleRepaint", "(IIII)V", {50, 50, 10, 10});
  issue(a, "lineUp", "(I)V", {1});
  issue(a, "lineDown", "(I)V", {2});
  // Taken out before the fault is armed, because first() calls DosReadQueue too and would
  // otherwise meet the failure itself.
  CallBackData *taken = first();
  oryn::fault::fail_next("DosReadQueue", ERROR_QUE_ELEMENT_NOT_EXIST);
  CallBackData *cd = Collapse(taken);
  // The rectangle is unchanged: the second repaint could not be removed, so its area was not added
  // either. Merging it anyway would paint that area twice.
  EXPECT_EQ(describe(cd), "handleRepaint(0,0,10,10)");
  awtFree(cd);
  EXPECT_EQ(oryn::test::beeps().size(), 1u);

  cd = Collapse(first());  // the second repaint, which is still there
  EXPECT_EQ(describe(cd), "handleRepaint(50,50,10,10)");
  awtFree(cd);
  taken = first();
  oryn::fault::fail_next("DosReadQueue", ERROR_QUE_ELEMENT_NOT_EXIST);
  // The same for scrolling: lineDown(2) cannot be taken out, so lineUp(1) goes ahead as it is and
  // the later request stays queued.
  cd = Collapse(taken);
  EXPECT_EQ(describe(cd), "lineUp(1)");
  awtFree(cd);
  EXPECT_EQ(rest(), (std::vector<std::string>{"lineDown(2)"}));
}

TEST_F(CallBackQueue, IssuingTracesTheRequestWithUnusedWordsAsZero) {
  kovaz::test::Capture capture(AWT_MASK_SERVICE);
  CallBackData *cd = newCallBack(a, "lineUp", "(I)V", {0x2a});
  cd->p2 = 99;  // beyond parmCount: shown as 0
  IssueCallBack(cd);
  char expected[160];
  // After the signature come the word count and then all seven words in hex. Only the first is in
  // use, 0x2a for 42, so the 99 in p2 must show as x0.
  std::snprintf(expected, sizeof expected, "Request is [%p,lineUp,(I)V,1,x2a,x0,x0,x0,x0,x0,x0]",
                static_cast<void *>(a));
  EXPECT_TRUE(capture.contains(expected)) << capture.text();
  EXPECT_EQ(rest(), (std::vector<std::string>{"lineUp(42)"}));
}

TEST_F(CallBackQueue, IssuingTracesJavaIntsAs32BitWordsAndReferencesWhole) {
  struct Case {
    const char *method, *sig;
    std::vector<intptr_t> words;
    const char *shown;
  };
  const Case cases[] = {
      {"handleRepaint", "(IIII)V", {-5, 2, -1, INT32_MAX}, "4,xfffffffb,x2,xffffffff,x7fffffff,x0,x0,x0]"},
      {"handleMouseDown",
       "(JIIIII)V",
       {-2, -1, 0, -3, 4, 1, 0},
       "7,xfffffffe,xffffffff,x0,xfffffffd,x4,x1,x0]"},
      {"action", "(Z)V", {1}, "1,x1,x0,x0,x0,x0,x0,x0]"},
      {"handleRef",
       "([ILjava/lang/Object;I)V",
       {-1, -2, -3},
       "3,xffffffffffffffff,xfffffffffffffffe,xfffffffd,"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method);
    // A new capture for each case, so a line traced by an earlier case cannot satisfy the check.
    kovaz::test::Capture capture(AWT_MASK_SERVICE);
    CallBackData *cd = newCallBack(a, c.method, c.sig, c.words);
    IssueCallBack(cd);
    const std::string expected = std::string(c.method) + "," + c.sig + "," + c.shown;
    EXPECT_TRUE(capture.contains(expected)) << expected << "\n" << capture.text();
    // Releases the entry and empties the queue for the next case.
    rest();
  }
}

TEST_F(CallBackQueue, ARequestThatCannotBeQueuedIsReleasedAndLost) {
  // The write fails, so the request never enters the queue. The caller sees nothing of this; only
  // a beep reports it.
  oryn::fault::fail_next("DosWriteQueue", ERROR_QUE_NO_MEMORY);
  issue(a, "action", "()V", {});
  EXPECT_EQ(oryn::test::beeps().size(), 1u);
  EXPECT_TRUE(rest().empty());
}

// Takes the targets and the cleared log from the queue fixture, while the entries here go straight
// to MakeCallBack.
class MakeCallBackTest : public CallBackQueue {};

TEST_F(MakeCallBackTest, CallsTheMethodOnTheTargetsCurrentPeerWithItsWords) {
  CallBackData *cd = newCallBack(a, "handleRepaint", "(IIII)V", {1, 2, 3, -4});
  MakeCallBack(EE(), cd);
  // MakeCallBack does not release the entry, so that remains with the caller, after the call has
  // returned.
  awtFree(cd);
  // A long takes two words, low word first.
  cd = newCallBack(a, "handleMouseDown", "(JIIIII)V", {0x1234, 0, 10, 20, 1, 0, 2});
  MakeCallBack(EE(), cd);
  awtFree(cd);
  // The 4660 and the 0 after it are the low and high words of the long 0x1234; the five ints
  // follow.
  EXPECT_EQ(core_test::callLog().calls(),
            (std::vector<std::string>{"handleRepaint(1,2,3,-4)", "handleMouseDown(4660,0,10,20,1,0,2)"}));
}

TEST_F(MakeCallBackTest, ATargetWithoutPeerGetsNoCall) {
  CallBackData *cd = newCallBack(core_test::newTargetWithoutPeer(), "action", "()V", {});
  MakeCallBack(EE(), cd);
  awtFree(cd);
  EXPECT_TRUE(core_test::callLog().calls().empty());
  // A missing peer is an ordinary case and leaves no exception behind.
  EXPECT_FALSE(vm::exception_pending());
}

TEST_F(MakeCallBackTest, AnImpossibleWordCountIsTracedAndCallsNothing) {
  kovaz::test::Capture capture(AWT_MASK_CALLBACK);
  CallBackData *cd = newCallBack(a, "action", "()V", {});
  // One more than the seven words an entry can hold.
  cd->parmCount = 8;
  MakeCallBack(EE(), cd);
  awtFree(cd);
  EXPECT_TRUE(capture.contains("oops shouldn't be here! - duff parmCount value 8")) << capture.text();
  EXPECT_TRUE(core_test::callLog().calls().empty());
}

TEST_F(MakeCallBackTest, AnExceptionOfTheCallbackIsDescribedAndCleared) {
  kovaz::test::Capture capture(AWT_MASK_CALLBACK);
  CallBackData *cd = newCallBack(a, "fail", "()V", {});
  MakeCallBack(EE(), cd);
  awtFree(cd);
  EXPECT_TRUE(capture.contains("Exception occurred!"));
  // The exception must not stay pending, or the next callback on this thread would start with it.
  EXPECT_FALSE(vm::exception_pending());
  // The method was really entered, so the exception came from the call and not from a failure to
  // make it.
  EXPECT_EQ(core_test::callLog().calls(), (std::vector<std::string>{"fail()"}));
}

}  // namespace
