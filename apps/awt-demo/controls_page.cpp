/*
 * Builds a page of AWT controls and wires the interactive ones to the caller's event sink.
 * makeControlsPage fills a border layout from the title down to the bottom strip and keeps the
 * controls in the ControlsPage it returns. The last grid button leads to openDialog, which builds
 * the dialog on the first press and shows the same one again on later presses. The handlers hold
 * plain pointers into the page, so the page must outlive them.
 */
#include "controls_page.hpp"

namespace demo {
namespace {

const awt::Color kStrip{255, 248, 220};

void logged(awt::Component &c, const std::string &who, const EventSink &log) {
  // The sink and the name are captured by value, because the handler runs after the caller's
  // temporary name string is gone.
  c.on_event([log, who](awt::Event &e) {
    log(who, e);
    return false;
  });
}

void openDialog(ControlsPage &page, const awt::Frame &owner, const EventSink &log) {
  if (!page.dialog) {
    page.dialog = std::make_unique<awt::Dialog>(owner, "About the controls", awt::Dialog::Modal::Yes);
    page.dialog->set_layout(awt::BorderLayout{8, 8});
    awt::Label text("Buttons, check boxes and radio buttons", awt::Label::Align::Center);
    page.dialog->add(text, awt::Border::Center);
    awt::Panel row;
    page.dialogOk = std::make_unique<awt::Button>("OK");
    row.add(*page.dialogOk);
    page.dialog->add(row, awt::Border::South);
    logged(*page.dialog, "dialog", log);
    logged(*page.dialogOk, "button OK", log);
    // Disposing leaves page.dialog set, so the next press skips the building above and goes
    // straight to pack and show.
    awt::Dialog *dialog = page.dialog.get();
    page.dialogOk->on_action([dialog](awt::Event &) {
      dialog->dispose();
      return true;
    });
  }
  awt::Dialog &d = *page.dialog;
  // The size is read only after pack has laid the dialog out. An owner at x 100, 500 wide, puts a
  // dialog 200 wide at 100 + 150 = 250. If pack fails, nothing is moved or shown.
  if (d.pack()) {
    const awt::Rect o = owner.bounds();
    const awt::Size s = d.size();
    d.move(o.x + (o.width - s.width) / 2, o.y + (o.height - s.height) / 2);
    (void)d.show();
  }
}

}  // namespace

std::unique_ptr<ControlsPage> makeControlsPage(const awt::Frame &owner, const EventSink &log) {
  auto page = std::make_unique<ControlsPage>();
  ControlsPage &p = *page;
  p.panel.set_layout(awt::BorderLayout{6, 6});
  p.panel.set_background(awt::Color{232, 232, 224});

  awt::Label title("Controls: press, toggle, choose", awt::Label::Align::Center);
  title.set_font(awt::Font("Helvetica", awt::FontStyle::Bold, 14));
  p.panel.add(title, awt::Border::North);

  awt::Panel columns;
  columns.set_layout(awt::GridLayout{1, 3, 8, 0});
  awt::Panel grid;
  grid.set_layout(awt::GridLayout{3, 2, 4, 4});
  for (const char *name : {"One", "Two", "Three", "Four", "Five", "Dialog..."}) {
    p.buttons.emplace_back(name);
    grid.add(p.buttons.back());
    logged(p.buttons.back(), std::string("button ") + name, log);
  }
  ControlsPage *self = page.get();
  const awt::Frame frame = owner;
  // back() is the "Dialog..." button only because that name ends the list above; a name added
  // after it would take over this action.
  p.buttons.back().on_action([self, frame, log](awt::Event &) {
    openDialog(*self, frame, log);
    return true;
  });
  columns.add(grid);

  awt::Panel boxes;
  boxes.set_layout(awt::GridLayout{3, 1, 0, 2});
  for (const char *name : {"Bold", "Italic", "Underline"}) {
    p.boxes.emplace_back(name);
    boxes.add(p.boxes.back());
    logged(p.boxes.back(), std::string("checkbox ") + name, log);
  }
  columns.add(boxes);

  awt::Panel radios;
  radios.set_layout(awt::GridLayout{3, 1, 0, 2});
  bool first = true;
  for (const char *name : {"Red", "Green", "Blue"}) {
    p.radios.emplace_back(name, p.colours, first);
    first = false;
    radios.add(p.radios.back());
    logged(p.radios.back(), std::string("radio ") + name, log);
  }
  columns.add(radios);
  p.panel.add(columns, awt::Border::Center);

  awt::Panel strip;
  strip.set_layout(awt::GridLayout{1, 3, 4, 0});
  for (const auto &[text, align] :
       {std::pair{"Left", awt::Label::Align::Left}, std::pair{"Center", awt::Label::Align::Center},
        std::pair{"Right", awt::Label::Align::Right}}) {
    p.labels.emplace_back(text, align);
    p.labels.back().set_background(kStrip);
    strip.add(p.labels.back());
  }
  p.panel.add(strip, awt::Border::South);
  return page;
}

}  // namespace demo
