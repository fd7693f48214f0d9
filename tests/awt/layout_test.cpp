// Containers and layouts as a program uses them, without windows: where
// FlowLayout and BorderLayout put the children, what containers prefer,
// how invalidation climbs and validation lays nested containers out, and
// what Container refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "awt_support.hpp"
#include "kovai/vm.hpp"

namespace awt_test {
namespace {

using awt::Rect;
using awt::Size;

// A Panel whose insets are given (a frame's come from its window).
awt::Container insetPanel(awt::Insets in) {
  // The class is defined on the first call only, and later calls reuse it. Its insets() returns
  // the edges field of the instance, so each panel can have insets of its own.
  static const bool defined = [] {
    vm::ClassBuilder b("test/InsetPanel");
    b.extends("java/awt/Panel")
        .field("edges", "Ljava/awt/Insets;")
        .constructor("()V", [](vm::Call &c) { c.call_super("<init>", "()V"); })
        .method("insets", "()Ljava/awt/Insets;", [](vm::Call &c) { return vm::get_ref(c.self(), "edges"); });
    return b.define() != nullptr;
  }();
  EXPECT_TRUE(defined);
  HObject *p = vm::construct("test/InsetPanel", "()V");
  // The Java constructor takes top, left, bottom, right, which is also the order of the braces in
  // the tests: {10, 4, 6, 8} means 10 at the top and 8 at the right.
  vm::set_ref(p, "edges", vm::construct("java/awt/Insets", "(IIII)V", in.top, in.left, in.bottom, in.right));
  return awt::Container::wrap(p);
}

// Only the preferred size is set. The bounds that the tests check have to come from the layout.
awt::Canvas sized(Size s) {
  awt::Canvas c;
  c.set_preferred_size(s);
  return c;
}

// Gives an empty string when no error is waiting, so comparing it with a class name also fails
// when nothing was thrown.
std::string errorClass() {
  const std::optional<awt::Error> e = awt::take_error();
  return e ? e->class_name : "";
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error taken after this is one left by earlier code; dropping it keeps errorClass() from
    // reporting it in this test.
    ASSERT_TRUE(up());
    (void)awt::take_error();
  }
};

TEST_F(LayoutTest, FlowLayoutPutsChildrenInCentredRowsAndWrapsWhatDoesNotFit) {
  awt::Panel panel;  // FlowLayout: centred, gaps of 5
  std::vector<awt::Canvas> kids{sized({50, 20}), sized({60, 30}), sized({80, 10})};
  for (const awt::Canvas &k : kids) panel.add(k);
  // A gap of 5 at each side leaves 190 of the 200. All three in one row would need 50 + 5 + 60 + 5
  // + 80 = 200, so the third wraps.
  panel.resize(200, 100);
  panel.validate();
  // Row 1: 50 + 5 + 60 = 115 of 190 usable (80 more would not fit); the
  // 75 left over is shared before and after; children centred in the row.
  EXPECT_EQ(kids[0].bounds(), (Rect{5 + 37, 5 + 5, 50, 20}));
  EXPECT_EQ(kids[1].bounds(), (Rect{5 + 37 + 55, 5, 60, 30}));
  // Row 2 under the tallest of row 1, the 80 centred in 190.
  EXPECT_EQ(kids[2].bounds(), (Rect{5 + 55, 5 + 30 + 5, 80, 10}));
  EXPECT_TRUE(panel.handle() != nullptr && vm::get_bool(panel.handle(), "valid"));
}

TEST_F(LayoutTest, FlowLayoutAlignsRowsLeftCentreOrRight) {
  struct Case {
    awt::FlowLayout::Align align;
    int x;
  };
  // The 140 left over goes after the child, is split in halves of 70, or goes wholly before it,
  // each time on top of the side gap of 10.
  for (const Case c : {Case{awt::FlowLayout::Align::Left, 10}, Case{awt::FlowLayout::Align::Center, 10 + 70},
                       Case{awt::FlowLayout::Align::Right, 10 + 140}}) {
    awt::Panel panel;
    panel.set_layout(awt::FlowLayout{c.align, 10, 4});
    awt::Canvas k = sized({40, 20});
    panel.add(k);
    panel.resize(200, 50);  // 200 - 2 * 10 = 180 usable, 140 left over
    panel.validate();
    EXPECT_EQ(k.bounds(), (Rect{c.x, 4, 40, 20})) << static_cast<int>(c.align);
  }
}

TEST_F(LayoutTest, FlowLayoutLeavesHiddenChildrenOutOfRowsAndSizes) {
  awt::Panel panel;
  panel.set_layout(awt::FlowLayout{awt::FlowLayout::Align::Left, 5, 5});
  awt::Canvas a = sized({30, 10}), hidden = sized({100, 100}), b = sized({30, 20});
  hidden.hide();
  panel.add(a);
  panel.add(hidden);
  panel.add(b);
  // Counting the hidden child would give 180 by 110: its width and one more gap across, and its
  // height of 100 as the tallest in the row.
  EXPECT_EQ(panel.preferred_size(), (Size{5 + 30 + 5 + 30 + 5, 5 + 20 + 5}));
  panel.resize(200, 50);
  panel.validate();
  EXPECT_EQ(a.bounds(), (Rect{5, 5 + 5, 30, 10}));
  // x is 5 + 30 + 5 = 40, straight after the first child. The hidden one takes neither room nor a
  // gap between them.
  EXPECT_EQ(b.bounds(), (Rect{40, 5, 30, 20}));
}

TEST_F(LayoutTest, BorderLayoutFillsTheRegionsInsideTheInsets) {
  awt::Container panel = insetPanel({10, 4, 6, 8});
  panel.set_layout(awt::BorderLayout{2, 3});
  awt::Canvas north = sized({10, 20}), south = sized({10, 30}), east = sized({40, 10}),
              west = sized({50, 10}), center = sized({1, 1});
  panel.add(north, awt::Border::North);
  panel.add(south, awt::Border::South);
  panel.add(east, awt::Border::East);
  panel.add(west, awt::Border::West);
  panel.add(center, awt::Border::Center);
  panel.resize(300, 200);
  panel.validate();
  // Inside: x 4 .. 292, y 10 .. 194.
  EXPECT_EQ(north.bounds(), (Rect{4, 10, 288, 20}));
  EXPECT_EQ(south.bounds(), (Rect{4, 164, 288, 30}));
  // Between them: y 33 .. 161.
  EXPECT_EQ(east.bounds(), (Rect{252, 33, 40, 128}));
  EXPECT_EQ(west.bounds(), (Rect{4, 33, 50, 128}));
  // The centre takes what remains and ignores its preferred size: from 4 + 50 + 2 = 56 to 252 - 2
  // = 250, a width of 194.
  EXPECT_EQ(center.bounds(), (Rect{56, 33, 194, 128}));
}

TEST_F(LayoutTest, BorderLayoutPrefersItsRegionsAroundTheCentre) {
  awt::Container panel = insetPanel({1, 2, 3, 4});
  panel.set_layout(awt::BorderLayout{5, 7});
  awt::Canvas north = sized({100, 10}), west = sized({20, 50}), center = sized({60, 40});
  panel.add(north, awt::Border::North);
  panel.add(west, awt::Border::West);
  panel.add(center, awt::Border::Center);
  // Width: max(100, 20 + 5 + 60) + 2 + 4; height: 10 + 7 + max(50, 40) + 1 + 3.
  EXPECT_EQ(panel.preferred_size(), (Size{106, 71}));
}

TEST_F(LayoutTest, BorderLayoutRefusesAnUnknownRegion) {
  awt::Panel panel;
  panel.set_layout(awt::BorderLayout{});
  awt::Canvas c;
  // Calls the Java method directly, because the wrapper's add takes an awt::Border value and the
  // region name here is none of those.
  vm::call(panel.handle(), "add", "(Ljava/lang/String;Ljava/awt/Component;)Ljava/awt/Component;",
           vm::make_string("Middle"), c.handle());
  const std::optional<vm::PendingException> e = vm::pending_exception();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->class_name, "java/lang/IllegalArgumentException");
  EXPECT_THAT(e->message.value_or(""), ::testing::HasSubstr("Middle"));
  // The exception stays pending until it is cleared, and would otherwise reach later calls.
  vm::clear_exception();
}

TEST_F(LayoutTest, ValidatingTheTopLaysOutNestedContainersAndLeavesAllValid) {
  awt::Panel top, inner;
  top.set_layout(awt::BorderLayout{});
  // With gaps of 0, the second child's x is exactly the first one's width, which makes a new
  // layout easy to see.
  inner.set_layout(awt::FlowLayout{awt::FlowLayout::Align::Left, 0, 0});
  awt::Canvas a = sized({30, 10}), b = sized({40, 10});
  inner.add(a);
  inner.add(b);
  top.add(inner, awt::Border::Center);
  top.resize(120, 80);
  top.validate();
  // Center is the only region in use and there are no insets, so inner gets the whole of top.
  EXPECT_EQ(inner.bounds(), (Rect{0, 0, 120, 80}));
  EXPECT_EQ(b.bounds(), (Rect{30, 0, 40, 10}));
  for (const awt::Component &c : {awt::Component(top), awt::Component(inner), awt::Component(a)})
    EXPECT_TRUE(vm::get_bool(c.handle(), "valid"));

  // Invalidating a leaf climbs to the top; validating it again lays out.
  a.set_preferred_size({50, 10});
  // Only the leaf was changed, yet both of its ancestors must have lost their valid flag too.
  for (const awt::Component &c : {awt::Component(top), awt::Component(inner), awt::Component(a)})
    EXPECT_FALSE(vm::get_bool(c.handle(), "valid"));
  // Validating only the top must reach inner: b moves from 30 to 50, the new width of a.
  top.validate();
  EXPECT_EQ(b.bounds(), (Rect{50, 0, 40, 10}));
}

TEST_F(LayoutTest, AddKeepsOrderMovesFromAnOldParentAndRemoveForgets) {
  awt::Panel one, two;
  awt::Canvas a, b, c;
  one.add(a);
  one.add(b);
  // Position 0 inserts in front, so the order becomes c, a, b.
  vm::call(one.handle(), "add", "(Ljava/awt/Component;I)Ljava/awt/Component;", c.handle(), 0);
  ASSERT_EQ(one.count(), 3);
  EXPECT_EQ(one.component(0).handle(), c.handle());
  EXPECT_EQ(one.component(1).handle(), a.handle());

  // There is no remove first. Adding to a second parent takes a out of the first, where c and b
  // close up and b moves to index 1.
  two.add(a);
  EXPECT_EQ(one.count(), 2);
  EXPECT_EQ(one.component(1).handle(), b.handle());
  ASSERT_TRUE(a.parent().has_value());
  EXPECT_EQ(a.parent()->handle(), two.handle());

  two.remove(a);
  EXPECT_EQ(two.count(), 0);
  EXPECT_FALSE(a.parent().has_value());
}

TEST_F(LayoutTest, ContainerRefusesCyclesAndBadPositions) {
  awt::Panel outer, inner;
  outer.add(inner);
  inner.add(outer);  // outer is inner's parent
  EXPECT_EQ(errorClass(), "java/lang/IllegalArgumentException");
  // A container may not be added to itself either. Both refusals leave inner empty.
  inner.add(inner);
  EXPECT_EQ(errorClass(), "java/lang/IllegalArgumentException");
  EXPECT_EQ(inner.count(), 0);

  awt::Canvas c;
  // With one child present, 0 and 1 are valid positions and -1 means append, so 2 and -2 are the
  // nearest values outside the range on either side.
  for (int position : {2, -2}) {
    vm::call(outer.handle(), "add", "(Ljava/awt/Component;I)Ljava/awt/Component;", c.handle(), position);
    EXPECT_EQ(vm::pending_exception().value_or(vm::PendingException{}).class_name,
              "java/lang/IllegalArgumentException")
        << position;
    vm::clear_exception();
  }
  // The refused calls added nothing; inner is still the only child, which also puts index 5 below
  // out of range.
  EXPECT_EQ(outer.count(), 1);
  (void)outer.component(5);
  EXPECT_EQ(errorClass(), "java/lang/ArrayIndexOutOfBoundsException");
}

TEST_F(LayoutTest, ColoursAndFontsComeFromTheParentsUntilSet) {
  awt::Panel outer, inner;
  awt::Canvas c;
  outer.add(inner);
  inner.add(c);
  EXPECT_EQ(c.foreground(), awt::Color::black);  // none set anywhere
  outer.set_foreground(awt::Color::red);
  outer.set_font(awt::Font("Courier", awt::FontStyle::Bold, 20));
  // Nothing is set on c or inner at this point, so the lookup climbs two levels to outer.
  EXPECT_EQ(c.foreground(), awt::Color::red);
  EXPECT_EQ(c.font().name(), "Courier");
  inner.set_foreground(awt::Color::blue);
  // The nearest ancestor with a colour wins, so inner now hides outer's red from c while outer
  // keeps it.
  EXPECT_EQ(c.foreground(), awt::Color::blue);
  EXPECT_EQ(outer.foreground(), awt::Color::red);
}

}  // namespace
}  // namespace awt_test
