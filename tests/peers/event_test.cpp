// Keys as a Java program and a control see them: reported to Java first,
// delivered to the control only when Java hands the event back, with the
// key Java may have changed; consumed keys never arrive. Also the keys of
// the frames' accelerators, release keys recovered from the press, and the
// mouse buttons as modifiers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "java/awt/EventIds.hpp"
#include "kovaz/kovaz_test.h"
#include "peers_fixture.hpp"
#include "velk/awt_event.h"
#include "velk/awt_memory.h"
#include "velk/awt_misc.h"

namespace peers_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace in = qn::input;

// A focused canvas "c" that is also watched as a control would be.
class EventTest : public PeersTest {
 protected:
  void SetUp() override {
    PeersTest::SetUp();
    c = &canvas("c", 20, 30, 200, 100);
    settle();
    watchAsControl(c->hwnd, "c");
    vm::call(c->peer, "requestFocus", "()V");
    moveTo(c->hwnd, 10, 10);
    settle();
    eventLog().clear();
  }

  void typeKey(UCHAR scan, USHORT ch, USHORT vk = 0, in::Modifiers mods = in::Modifiers::None) {
    in::press_key(scan, ch, vk, mods);
    settle();
  }

  // The key reports and what the control got, without the mouse and focus.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const std::string &l : eventLog().lines())
      if (l.rfind("c: key", 0) == 0 || l.rfind("c: control", 0) == 0 || l.rfind("c: command", 0) == 0)
        out.push_back(l);
    return out;
  }

  TestCanvas *c = nullptr;
};

constexpr USHORT kDown = KC_CHAR | KC_SCANCODE;
std::string control(USHORT ch, USHORT vk, USHORT fs) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "c: control char=%x vk=%x fs=%x", ch, vk, fs);
  return buf;
}

TEST_F(EventTest, ALetterGoesToJavaAndThenToTheControl) {
  typeKey(in::scan_code_of('a'), 'a');
  EXPECT_THAT(keys(), ElementsAre("c: keyDown id=401 key=97 mods=0", control('a', 0, kDown),
                                  "c: keyUp id=402 key=97 mods=0", control('a', 0, kDown | KC_KEYUP)));
}

TEST_F(EventTest, ReleasingACtrlKeyReportsTheControlCharacter) {
  struct Case {
    char ch;
    int released;
  };
  for (const Case &k : {Case{'a', 1}, Case{'z', 26}, Case{'[', 27}, Case{'_', 0x1F}}) {
    eventLog().clear();
    typeKey(in::scan_code_of(k.ch), static_cast<USHORT>(k.ch), 0, in::Modifiers::Ctrl);
    EXPECT_THAT(lines("c: key"), ElementsAre("c: keyDown id=401 key=" + std::to_string(k.ch) + " mods=2",
                                             "c: keyUp id=402 key=" + std::to_string(k.released) + " mods=2"))
        << k.ch;
  }
}

TEST_F(EventTest, KeysWithoutACharacterOfTheirOwnGetJavaKeyCodes) {
  struct Case {
    UCHAR scan;
    USHORT ch;
    USHORT vk;
    int id, key;
  };
  const Case cases[] = {
      {in::kScanHome, 0, VK_HOME, java::awt::event::KEY_ACTION, 1000},
      {in::kScanF12, 0, VK_F12, java::awt::event::KEY_ACTION, 1019},
      {0x4B, 0, VK_LEFT, java::awt::event::KEY_ACTION, 1006},
      {in::kScanEnter, '\r', VK_NEWLINE, java::awt::event::KEY_PRESS, 10},
      {in::kScanDelete, 0, VK_DELETE, java::awt::event::KEY_PRESS, 127},
  };
  for (const Case &k : cases) {
    eventLog().clear();
    typeKey(k.scan, k.ch, k.vk);
    const std::string key = std::to_string(k.key);
    EXPECT_THAT(lines("c: key"),
                ElementsAre("c: keyDown id=" + std::to_string(k.id) + " key=" + key + " mods=0",
                            "c: keyUp id=" + std::to_string(k.id + 1) + " key=" + key + " mods=0"))
        << "virtual key " << k.vk;
  }
}

TEST_F(EventTest, AnActionKeyReachesTheControlAsItsVirtualKey) {
  typeKey(in::kScanHome, 0, VK_HOME);
  const std::vector<std::string> got = lines("c: control");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_THAT(got[0], ::testing::HasSubstr("char=14 vk=14"));
}

TEST_F(EventTest, AShiftKeyAloneReachesTheControlUnreported) {
  in::key_down(in::kScanShift, 0, VK_SHIFT);
  in::key_up(in::kScanShift, 0, VK_SHIFT);
  settle();
  EXPECT_THAT(lines("c: key"), IsEmpty());
  EXPECT_EQ(lines("c: control").size(), 2u);
  EXPECT_THAT(lines("c: control")[0], ::testing::HasSubstr("char=0 vk=48"));
}

TEST_F(EventTest, AKeyJavaChangesReachesTheControlChanged) {
  setKeyPolicy([](HObject *e) {
    vm::set_int(e, "key", 'X');
    return false;
  });
  typeKey(in::scan_code_of('a'), 'a');
  EXPECT_THAT(lines("c: control"), ElementsAre(control('X', 0, kDown), control('a', 0, kDown | KC_KEYUP)));
}

// Characters beyond ASCII by the code page of the server's queue (850 by
// default; the suite runs again on a queue of code page 437): the byte the
// keyboard gives there and the Java character it types.
struct TypedCharacter {
  const char *name;
  int java;
  int cp850, cp437;  // -1: not in that code page
};
constexpr TypedCharacter kTypedCharacters[] = {
    {"e acute", 0xE9, 0x82, 0x82}, {"u diaeresis", 0xFC, 0x81, 0x81}, {"n tilde", 0xF1, 0xA4, 0xA4},
    {"pound", 0xA3, 0x9C, 0x9C},   {"yen", 0xA5, 0xBE, 0x9D},         {"O stroke", 0xD8, 0x9D, -1},
};
constexpr UCHAR kScanOem102 = 0x56;  // the extra key of European keyboards

int byteOnQueue(const TypedCharacter &t) {
  switch (WinQueryCp(WServer->hmq)) {
    case 850:
      return t.cp850;
    case 437:
      return t.cp437;
    default:
      break;
  }
  return -1;
}

TEST_F(EventTest, CharactersBeyondAsciiReachJavaAsJavaCharactersAndTheControlAsTyped) {
  ASSERT_TRUE(WinQueryCp(WServer->hmq) == 850 || WinQueryCp(WServer->hmq) == 437);
  for (const TypedCharacter &t : kTypedCharacters) {
    const int typed = byteOnQueue(t);
    if (typed < 0) continue;
    SCOPED_TRACE(t.name);
    eventLog().clear();
    typeKey(kScanOem102, static_cast<USHORT>(typed));
    const std::string key = std::to_string(t.java);
    EXPECT_THAT(keys(), ElementsAre("c: keyDown id=401 key=" + key + " mods=0",
                                    control(static_cast<USHORT>(typed), 0, kDown),
                                    "c: keyUp id=402 key=" + key + " mods=0",
                                    control(static_cast<USHORT>(typed), 0, kDown | KC_KEYUP)));
  }
}

TEST_F(EventTest, AKeyJavaChangesBeyondAsciiReachesTheControlInTheQueuesCodePage) {
  for (const TypedCharacter &t : kTypedCharacters) {
    const int expected = byteOnQueue(t);
    SCOPED_TRACE(t.name);
    const int java = t.java;
    setKeyPolicy([java](HObject *e) {
      vm::set_int(e, "key", java);
      return false;
    });
    eventLog().clear();
    typeKey(in::scan_code_of('e'), 'e');
    // A character the code page lacks arrives as the substitution character.
    EXPECT_THAT(lines("c: control"),
                ElementsAre(control(static_cast<USHORT>(expected < 0 ? 0x1A : expected), 0, kDown),
                            control('e', 0, kDown | KC_KEYUP)));
  }
}

TEST_F(EventTest, ACharacterJavaTextLacksGoesToTheControlUnreported) {
  // A box-drawing line, in 850 and 437 alike; Java's code page has none.
  typeKey(kScanOem102, 0xC4);
  EXPECT_THAT(keys(), ElementsAre(control(0xC4, 0, kDown), control(0xC4, 0, kDown | KC_KEYUP)));
}

TEST_F(EventTest, AKeyJavaTakesNeverReachesTheControlAndIsReleased) {
  setKeyPolicy([](HObject *) { return true; });
  kovaz::test::Capture capture(0x8);
  typeKey(in::scan_code_of('a'), 'a');
  EXPECT_THAT(keys(), ElementsAre("c: keyDown id=401 key=97 mods=0", "c: keyUp id=402 key=97 mods=0",
                                  control('a', 0, kDown | KC_KEYUP)));
  // Both saved messages came back: the taken one without being delivered.
  size_t handedBack = 0;
  for (const std::string &f : capture.entries()) handedBack += f == "DispatchInputEvent";
  EXPECT_EQ(handedBack, 2u);
}

TEST_F(EventTest, AnEventHandedBackTwiceIsDeliveredOnce) {
  HObject *peer = c->peer;
  setKeyPolicy([peer](HObject *e) {
    vm::call(peer, "handleEvent", "(Ljava/awt/Event;)Z", e);
    return false;
  });
  typeKey(in::scan_code_of('a'), 'a');
  EXPECT_THAT(lines("c: control"), ElementsAre(control('a', 0, kDown), control('a', 0, kDown | KC_KEYUP)));
}

TEST_F(EventTest, MouseButtonsHeldDownAreModifiersOfKeys) {
  press(2);
  typeKey(in::scan_code_of('a'), 'a');
  release(2);
  press(3);
  typeKey(in::scan_code_of('b'), 'b');
  release(3);
  settle();
  EXPECT_THAT(lines("c: keyDown"),
              ElementsAre("c: keyDown id=401 key=97 mods=4", "c: keyDown id=401 key=98 mods=8"));
}

// The frames' accelerator commands and the key each stands for.
struct AcceleratorCase {
  USHORT command;
  int key;
  int modifiers;
  USHORT vk;
  USHORT fs;
};

TEST_F(EventTest, AcceleratorCommandsBecomeKeysOfTheFocusWindow) {
  const AcceleratorCase cases[] = {
      {0x8001, 1008, 0, VK_F1, 0x0006}, {0x8002, 1017, 0, VK_F10, 0x0006}, {0x8003, 1008, 1, VK_F1, 0x000E},
      {0x8004, 1016, 1, VK_F9, 0x000E}, {0x8005, 1017, 1, VK_F10, 0x000E},
  };
  for (const AcceleratorCase &k : cases) {
    eventLog().clear();
    ASSERT_TRUE(
        WinPostMsg(c->hwnd, WM_COMMAND, MPFROMSHORT(k.command), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)));
    settle();
    // The command is swallowed; the key reaches the control once Java hands
    // it back, with the character of the Java key (JavaChar2QN).
    EXPECT_THAT(keys(), ElementsAre("c: keyDown id=403 key=" + std::to_string(k.key) +
                                        " mods=" + std::to_string(k.modifiers),
                                    control(JavaChar2QN(k.key), k.vk, k.fs)))
        << std::hex << k.command;
  }
}

TEST_F(EventTest, OtherCommandsAndCommandsForAWindowWithoutPeerGoOnUnchanged) {
  ASSERT_TRUE(WinPostMsg(c->hwnd, WM_COMMAND, MPFROMSHORT(0x8006), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)));
  ASSERT_TRUE(WinPostMsg(c->hwnd, WM_COMMAND, MPFROMSHORT(0x8001), MPFROM2SHORT(CMDSRC_MENU, FALSE)));
  const HWND plain = window(root, 300, 10, 50, 50);
  ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, plain));
  ASSERT_TRUE(WinPostMsg(c->hwnd, WM_COMMAND, MPFROMSHORT(0x8001), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE)));
  settle();
  EXPECT_THAT(keys(), ElementsAre("c: command 8006", "c: command 8001", "c: command 8001"));
}

TEST_F(EventTest, AFunctionKeyInAWindowWithTheJavaAcceleratorsIsAJavaKey) {
  // What a frame does: the system table with its five keys turned into the
  // commands 0x8001 to 0x8005, on the window that holds the canvas.
  TestCanvas &outer = canvas("o", 0, 0, 400, 300);
  TestCanvas &inner = canvas("i", 20, 30, 200, 100, outer.canvas);
  const HACCEL system = WinQueryAccelTable(0, NULLHANDLE);
  std::vector<unsigned char> bytes(WinCopyAccelTable(system, nullptr, 0));
  auto *table = reinterpret_cast<ACCELTABLE *>(bytes.data());
  ASSERT_GT(WinCopyAccelTable(system, table, static_cast<ULONG>(bytes.size())), 0u);
  for (USHORT i = 0; i < table->cAccel; ++i) {
    ACCEL &a = table->aaccel[i];
    if (a.key == VK_F1 && a.fs == (AF_VIRTUALKEY | AF_HELP)) a = {AF_VIRTUALKEY, VK_F1, 0x8001};
  }
  const HACCEL edited = WinCreateAccelTable(0, table);
  ASSERT_TRUE(WinSetAccelTable(0, edited, outer.hwnd));
  vm::call(inner.peer, "requestFocus", "()V");
  settle();
  eventLog().clear();
  in::press_function_key(1);
  settle();
  EXPECT_THAT(lines("i: key"),
              ElementsAre("i: keyDown id=403 key=1008 mods=0", "i: keyUp id=404 key=1008 mods=0"));
  WinDestroyAccelTable(edited);
}

TEST_F(EventTest, KeysForMenusPassWithoutReport) {
  const HWND menu = window(root, 300, 10, 50, 50);
  newComponentWithRecord(menu, OBJTYPE_MENU, sizeof(ComponentData));
  const MPARAM mp1 = MPFROMSH2CH(KC_CHAR | KC_SCANCODE, 1, 0x1E);
  EXPECT_EQ(HandleInputEvent(menu, WM_CHAR, mp1, MPFROM2SHORT('a', 0)), WM_CHAR);
  EXPECT_EQ(HandleInputEvent(menu, WM_AWTCHAR, mp1, MPFROM2SHORT('a', 0)), WM_CHAR);
  settle();
  EXPECT_THAT(keys(), IsEmpty());
}

TEST_F(EventTest, AKeyWithoutMemoryIsSwallowedAndRaisesOutOfMemory) {
  kovaz::test::Capture capture;
  awtAllocFailAt(1);
  in::key_down(in::scan_code_of('a'), 'a');
  idle();
  awtAllocFailAt(0);
  settle();
  EXPECT_THAT(keys(), IsEmpty());
  EXPECT_TRUE(capture.contains("*Exception*: java/lang/OutOfMemoryError")) << capture.text();
  in::key_up(in::scan_code_of('a'), 'a');
  settle();
}

TEST(JavaChar2QNTest, JavaKeysGoBackToVirtualKeysAndCharactersToTheirLowByte) {
  EXPECT_EQ(JavaChar2QN(1000), VK_HOME);
  EXPECT_EQ(JavaChar2QN(1019), VK_F12);
  EXPECT_EQ(JavaChar2QN(10), VK_ENTER);
  EXPECT_EQ(JavaChar2QN(127), VK_DELETE);
  EXPECT_EQ(JavaChar2QN('X'), 'X');
  EXPECT_EQ(JavaChar2QN(0x141), 0x41);
}

}  // namespace
}  // namespace peers_test
