// The window designs of the four programs: every window and control as it is
// created, before any handler has run.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using testing_support::Session;

// A window of the program, fresh from its design; nullptr when the program
// has no such window. Built directly, so that no load handler runs.
std::unique_ptr<platform::Window> Design(game::Game& g, const std::string& window) {
  // The name picks the class, and each call builds a new object, so nothing a caller does to one
  // window shows up in the next. A window class added to the program needs its own branch here
  // before rows can name it.
  if (window == "frmSplash2") return std::make_unique<game::frmSplash2>(g);
  if (window == "Form2") return std::make_unique<game::Form2>(g);
  if (window == "Form1") return std::make_unique<game::Form1>(g);
  if (window == "frmSplash") return std::make_unique<game::frmSplash>(g);
  if (window == "frmSplash1") return std::make_unique<game::frmSplash1>(g);
  // This is the one window whose branch also depends on the edition. Where the edition lacks it,
  // control drops to the final return, and Read turns the null into "absent", which the
  // DrevonKaltis1 row in Differences expects.
  if (window == "frmSplash3" && g.frmSplash3.Present())
    return std::make_unique<game::frmSplash3>(g);
  // A misspelt window name ends here too and reads as "absent", so a row that expects "absent"
  // depends on its names being spelled exactly.
  return nullptr;
}

// ---- properties as text ----------------------------------------------------

std::string YesNo(bool b) { return b ? "yes" : "no"; }

// Gives decimal components without spaces, the form the rows use: pale orange comes out as
// "255,224,192".
std::string Rgb(const platform::Color& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// The flags are added only when set and in this fixed order, so a bold Cyrillic 12-point face
// reads "Century Gothic 12 bold cyrillic" and a plain one ends after the size.
std::string FontText(const platform::Font& f) {
  std::ostringstream s;
  s << f.family << " " << f.pointSize << (f.bold ? " bold" : "") << (f.cyrillic ? " cyrillic" : "");
  return s.str();
}

// A stream is used because it prints whole floats without decimals: 8, 48, 241 and 65 give "8,48
// 241x65", where std::to_string would give "8.000000". A fractional position would still show, as
// in "0.5", and fail its row.
std::string RectText(float left, float top, float width, float height) {
  std::ostringstream s;
  s << left << "," << top << " " << width << "x" << height;
  return s.str();
}

// A picture by its role, its size and whether it has a transparent colour.
std::string PictureText(const platform::PictureHandle& p) {
  // The handle may be null, and everything below dereferences it, so this test has to come first.
  // The intro window, which has no picture, reads "none" this way.
  if (!p) return "none";
  // Pairs each shared picture with the word used in the rows. A picture that gets a role in the
  // tests is added here; otherwise its rows have to spell out the resource name.
  const std::pair<platform::PictureHandle, const char*> roles[] = {
      {game::BackgroundPicture(), "background"},
      {game::GreenTankPicture(), "green tank"},
      {game::RedTankPicture(), "red tank"},
      {game::ExplosionPicture(), "explosion"},
  };
  // The resource name is the fallback, so an unknown picture fails its row with a text that tells
  // which picture it was. The loop compares resources rather than handles, so two handles to the
  // same resource get the same role.
  std::string role = p->resource;
  for (const auto& [known, name] : roles)
    if (known->resource == p->resource) role = name;
  // Only the presence of a transparent colour is reported, not its value. The explosion reads
  // "explosion 146x197 transparent", the background just "background 800x600".
  return role + " " + std::to_string(p->width) + "x" + std::to_string(p->height) +
         (p->transparentColor ? " transparent" : "");
}

// The filter is a plain function pointer, so the lambdas passed in must not capture anything.
// Callers name T explicitly because it cannot be deduced from a lambda.
template <class T>
std::string Names(const std::vector<T*>& items, bool (*keep)(const T*)) {
  // Names are joined by single spaces in the order of the list, so a row checks the order as well
  // as the members. An empty list gives an empty string, which is what the two-player start menu
  // expects for its timers.
  std::string names;
  for (const T* i : items)
    if (keep(i)) names += (names.empty() ? "" : " ") + i->Name();
  return names;
}

// Turns one property of the window itself into text. The wording is the contract with the rows:
// changing a phrase here means changing every expected value that uses it.
std::string WindowProperty(const platform::Window& w, const std::string& property) {
  using platform::BorderStyle;
  if (property == "caption") return w.Caption;
  if (property == "client")
    return std::to_string(w.ClientWidth) + "x" + std::to_string(w.ClientHeight);
  // The system colour flag takes precedence, and BackColor is then not read at all. The battle
  // field reads "system" for this reason, whatever its BackColor holds.
  if (property == "back") return w.DefaultBackColor ? "system" : Rgb(w.BackColor);
  if (property == "picture") return PictureText(w.Picture);
  // Joins three settings, so one row covers them all. Any border other than the fixed dialog reads
  // as "sizable"; a further border style in use would need its own word here to be told apart.
  if (property == "frame")
    return std::string(w.Border == BorderStyle::FixedDialog ? "fixed dialog" : "sizable") +
           (w.ControlBox ? ", control box" : ", no control box") +
           (w.ShowInTaskbar ? ", in taskbar" : ", not in taskbar");
  // Two-way as well: every position except CenterScreen reads as "centre owner".
  if (property == "opens")
    return w.Position == platform::StartUpPosition::CenterScreen ? "centre screen" : "centre owner";
  if (property == "icon") return YesNo(w.HasIcon);
  // Only asks whether a handler is attached; it is not called, so the window keeps its design
  // values.
  if (property == "load") return YesNo(static_cast<bool>(w.Load));
  // The filter goes by type, not by the Visible flag: boomka is hidden at the start and still
  // appears in the battle field's list. Anything that is not a VisibleControl is left out.
  if (property == "controls")
    return Names<platform::Control>(w.Controls(), [](const platform::Control* c) {
      return dynamic_cast<const platform::VisibleControl*>(c) != nullptr;
    });
  if (property == "timers")
    return Names<platform::Timer>(w.Timers(), [](const platform::Timer*) { return true; });
  if (property == "menu")
    return Names<platform::MenuItem>(w.Menu(), [](const platform::MenuItem*) { return true; });
  // An unknown property returns a text instead of stopping the test, so a mistyped row fails its
  // comparison and the message shows the property at fault.
  return "no such property: " + property;
}

std::string ControlProperty(const platform::Control& c, const std::string& property) {
  // Casting pointers gives null for a type that does not match, where casting references would
  // throw. Each branch below tests its pointer first, so a property that the control's type does
  // not offer falls through to the last return.
  const auto* visible = dynamic_cast<const platform::VisibleControl*>(&c);
  const auto* label = dynamic_cast<const platform::Label*>(&c);
  const auto* box = dynamic_cast<const platform::TextBox*>(&c);
  const auto* option = dynamic_cast<const platform::OptionButton*>(&c);
  const auto* button = dynamic_cast<const platform::CommandButton*>(&c);
  const auto* image = dynamic_cast<const platform::Image*>(&c);
  const auto* shape = dynamic_cast<const platform::Shape*>(&c);
  const auto* timer = dynamic_cast<const platform::Timer*>(&c);
  const auto* item = dynamic_cast<const platform::MenuItem*>(&c);

  if (property == "visible" && visible) return YesNo(visible->Visible);
  // Each type is read through its own pointer. If none matches, as for a timer, control runs on
  // past the other properties and ends at "no such property: rect".
  if (property == "rect") {
    if (label) return RectText(label->Left, label->Top, label->Width, label->Height);
    if (box) return RectText(box->Left, box->Top, box->Width, box->Height);
    if (option) return RectText(option->Left, option->Top, option->Width, option->Height);
    if (button) return RectText(button->Left, button->Top, button->Width, button->Height);
    if (shape) return RectText(shape->Left, shape->Top, shape->Width, shape->Height);
    // An image gives its size through functions, unlike the other controls, and the size goes with
    // the picture it shows: the battle tests see a 49x80 tank measure 146x197 once it shows the
    // explosion.
    if (image)
      return RectText(image->Left, image->Top, static_cast<float>(image->Width()),
                      static_cast<float>(image->Height()));
  }
  if (property == "text") {
    if (label) return label->Caption;
    if (box) return box->Text;
    if (option) return option->Caption;
    if (button) return button->Caption;
    if (item) return item->Caption;
  }
  if (property == "font") {
    if (label) return FontText(label->TextFont);
    if (box) return FontText(box->TextFont);
    if (option) return FontText(option->TextFont);
    if (button) return FontText(button->TextFont);
    if (item) return FontText(item->TextFont);
  }
  // Only labels offer a text colour here. With the default flag set the stored ForeColor is
  // ignored, as in the intro's Label2.
  if (property == "fore" && label)
    return label->DefaultForeColor ? "default" : Rgb(label->ForeColor);
  if (property == "back") {
    // Two independent parts: a label that is not opaque gets the prefix "transparent ", and the
    // button text flag replaces the numbers. An opaque label with the flag set reads "button
    // text", like Label4 on the battle field.
    if (label)
      return std::string(label->Opaque ? "" : "transparent ") +
             (label->ButtonTextBackColor ? "button text" : Rgb(label->BackColor));
    if (box) return Rgb(box->BackColor);
    if (option) return Rgb(option->BackColor);
  }
  if (property == "align" && label) {
    // Indexed by the numeric value of Align, so the order of the words must follow the order of
    // the enumerators, and only the values 0 to 2 have a word. Reordering or extending the
    // enumeration requires the same change here.
    const char* names[] = {"left", "right", "centre"};
    return std::string(names[static_cast<int>(label->Align)]) +
           (label->WordWrap ? ", wrapped" : "");
  }
  if (property == "tab") {
    if (box) return std::to_string(box->TabIndex);
    if (option) return std::to_string(option->TabIndex);
  }
  if (property == "selected" && option) return YesNo(option->Value);
  if (property == "style" && option) return option->Graphical ? "graphical" : "standard";
  if (property == "picture") {
    if (image) return PictureText(image->Picture);
    if (option) return PictureText(option->FacePicture);
  }
  if (property == "fill" && shape)
    return "fill " + Rgb(shape->FillColor) + ", border " + Rgb(shape->BorderColor);
  // Interval and state share one text: the movement timer gotanks reads "15 ms on", while a shell
  // timer such as boom12 reads "1 ms off".
  if (property == "timer" && timer)
    return std::to_string(timer->Interval) + " ms " + (timer->Enabled ? "on" : "off");
  // Tells whether a tick handler is attached, without running it. A timer can be on and have none,
  // like Timer2 of the draw window.
  if (property == "handler" && timer) return YesNo(static_cast<bool>(timer->Tick));
  return "no such property: " + property;
}

// One design value: a property of a window (control "") or of one of its
// controls, as text; "absent" where the program has no such window or control.
struct Row {
  // These three are bare pointers, so they must point to text that outlives the row. String
  // literals do, including those the loops below take their window and button names from.
  const char* window;
  const char* control;
  const char* property;
  // A string rather than a pointer, so that rows can also take the shared constants such as
  // kBold12, which are copied in.
  std::string expected;
};

// The window is built anew for every row, so rows do not depend on each other or on their order. A
// missing window and a missing control both give "absent"; an empty control name asks for a
// property of the window itself.
std::string Read(game::Game& g, const Row& r) {
  const std::unique_ptr<platform::Window> w = Design(g, r.window);
  if (!w) return "absent";
  if (std::string(r.control).empty()) return WindowProperty(*w, r.property);
  const platform::Control* c = w->Find(r.control);
  return c ? ControlProperty(*c, r.property) : "absent";
}

// Used only inside functions that run from the test body, when the constants of this namespace
// have already been constructed.
const std::string kBold12 = "Century Gothic 12 bold cyrillic";
const std::string kPaleOrange = "255,224,192";

// The designs the four programs share.
const std::vector<Row>& Shared() {
  // Built on the first call and kept, since the rows are the same for every program. Callers get a
  // const reference and must copy the list to extend it.
  static const std::vector<Row> rows{
      // The intro.
      {"frmSplash2", "", "caption", "Drevon Kaltis - Velmora Present"},
      {"frmSplash2", "", "client", "292x118"},
      {"frmSplash2", "", "back", kPaleOrange},
      {"frmSplash2", "", "picture", "none"},
      {"frmSplash2", "", "frame", "fixed dialog, no control box, not in taskbar"},
      {"frmSplash2", "", "opens", "centre screen"},
      {"frmSplash2", "", "icon", "yes"},
      {"frmSplash2", "", "load", "no"},
      {"frmSplash2", "", "controls", "Label3 Label1 Label2"},
      {"frmSplash2", "", "timers", "Timer1"},
      {"frmSplash2", "Timer1", "handler", "yes"},
      {"frmSplash2", "Label3", "rect", "168,48 145x73"},
      {"frmSplash2", "Label3", "text", "Kaltis"},
      {"frmSplash2", "Label3", "fore", "255,0,0"},
      {"frmSplash2", "Label3", "back", kPaleOrange},
      {"frmSplash2", "Label3", "font", "Century Gothic 36 bold cyrillic"},
      {"frmSplash2", "Label3", "align", "left"},
      {"frmSplash2", "Label1", "rect", "8,48 241x65"},
      {"frmSplash2", "Label1", "text", "Drevon"},
      {"frmSplash2", "Label1", "fore", "255,0,0"},
      {"frmSplash2", "Label1", "back", kPaleOrange},
      {"frmSplash2", "Label1", "font", "Century Gothic 36 bold cyrillic"},
      {"frmSplash2", "Label1", "align", "left"},
      {"frmSplash2", "Label2", "rect", "16,8 273x65"},
      {"frmSplash2", "Label2", "text", "Velmora present"},
      {"frmSplash2", "Label2", "fore", "default"},
      {"frmSplash2", "Label2", "back", kPaleOrange},
      {"frmSplash2", "Label2", "font", "Century Gothic 24 bold cyrillic"},
      {"frmSplash2", "Label2", "align", "left"},

      // The start menu, apart from the level buttons.
      {"Form2", "", "caption", "Drevon Kaltis"},
      {"Form2", "", "back", kPaleOrange},
      {"Form2", "", "picture", "background 800x600"},
      {"Form2", "", "frame", "sizable, control box, in taskbar"},
      {"Form2", "", "opens", "centre owner"},
      {"Form2", "", "icon", "yes"},
      {"Form2", "", "load", "no"},
      {"Form2", "", "menu", "news exit"},
      {"Form2", "news", "text", "Начало"},
      {"Form2", "news", "font", kBold12},
      {"Form2", "exit", "text", "Выход"},
      {"Form2", "exit", "font", kBold12},
      {"Form2", "Text2", "rect", "8,40 137x25"},
      {"Form2", "Text2", "text", " Красный"},
      {"Form2", "Text2", "back", "255,192,192"},
      {"Form2", "Text2", "font", kBold12},
      {"Form2", "Text2", "tab", "1"},
      {"Form2", "Text1", "rect", "8,8 137x25"},
      {"Form2", "Text1", "text", " Зеленый"},
      {"Form2", "Text1", "back", "192,255,192"},
      {"Form2", "Text1", "font", kBold12},
      {"Form2", "Text1", "tab", "0"},

      // The battle field, apart from the opponent timers.
      {"Form1", "", "caption", "Drevon Kaltis - Сражение"},
      {"Form1", "", "client", "257x537"},
      {"Form1", "", "back", "system"},
      {"Form1", "", "picture", "background 800x600"},
      {"Form1", "", "frame", "sizable, control box, in taskbar"},
      {"Form1", "", "opens", "centre owner"},
      {"Form1", "", "icon", "yes"},
      {"Form1", "", "controls", "Label4 text2 text1 Label1 boomka patron2 patron1 tank1 tank2"},
      {"Form1", "greenkill", "timer", "100 ms off"},
      {"Form1", "redkill", "timer", "100 ms off"},
      {"Form1", "tank2kill", "timer", "1 ms off"},
      {"Form1", "tank1kill", "timer", "1 ms off"},
      {"Form1", "tank2kill2", "timer", "1 ms off"},
      {"Form1", "tank2kill22", "timer", "1 ms off"},
      {"Form1", "boom22", "timer", "1 ms off"},
      {"Form1", "boom21", "timer", "1 ms off"},
      {"Form1", "boom12", "timer", "1 ms off"},
      {"Form1", "boom11", "timer", "1 ms off"},
      {"Form1", "gotanks", "timer", "15 ms on"},
      {"Form1", "Label4", "rect", "112,512 25x25"},
      {"Form1", "Label4", "text", "VS"},
      {"Form1", "Label4", "align", "centre"},
      {"Form1", "Label4", "fore", "255,255,255"},
      {"Form1", "Label4", "back", "button text"},
      {"Form1", "Label4", "font", kBold12},
      {"Form1", "text2", "rect", "152,512 105x25"},
      {"Form1", "text2", "text", "Красный"},
      {"Form1", "text2", "align", "left"},
      {"Form1", "text2", "fore", "255,192,192"},
      {"Form1", "text2", "back", "button text"},
      {"Form1", "text2", "font", kBold12},
      {"Form1", "text1", "rect", "0,512 97x25"},
      {"Form1", "text1", "text", "Зеленый"},
      {"Form1", "text1", "align", "right"},
      {"Form1", "text1", "fore", "192,255,192"},
      {"Form1", "text1", "back", "button text"},
      {"Form1", "text1", "font", kBold12},
      {"Form1", "Label1", "rect", "0,504 273x65"},
      {"Form1", "Label1", "text", ""},
      {"Form1", "Label1", "back", "64,0,0"},
      {"Form1", "boomka", "rect", "56,160 146x197"},
      {"Form1", "boomka", "picture", "explosion 146x197 transparent"},
      {"Form1", "boomka", "visible", "no"},
      {"Form1", "patron2", "rect", "0,272 9x25"},
      {"Form1", "patron2", "fill", "fill 255,128,128, border 255,128,128"},
      {"Form1", "patron2", "visible", "no"},
      {"Form1", "patron1", "rect", "0,240 9x25"},
      {"Form1", "patron1", "fill", "fill 0,192,0, border 0,192,0"},
      {"Form1", "patron1", "visible", "no"},
      {"Form1", "tank1", "rect", "0,416 49x80"},
      {"Form1", "tank1", "picture", "green tank 49x80 transparent"},
      {"Form1", "tank1", "visible", "yes"},
      {"Form1", "tank2", "rect", "208,0 49x80"},
      {"Form1", "tank2", "picture", "red tank 49x80 transparent"},
      {"Form1", "tank2", "visible", "yes"},

      // The win windows.
      {"frmSplash", "", "caption", "Drevon Kaltis - Победа"},
      {"frmSplash", "", "client", "261x142"},
      {"frmSplash", "", "opens", "centre owner"},
      {"frmSplash", "", "load", "yes"},
      {"frmSplash", "", "timers", "Timer2"},
      {"frmSplash", "Timer2", "timer", "1 ms on"},
      {"frmSplash", "Label1", "text", ""},
      {"frmSplash1", "", "caption", "Drevon Kaltis - Победа"},
      {"frmSplash1", "", "client", "261x142"},
      {"frmSplash1", "", "opens", "centre owner"},
      {"frmSplash1", "", "load", "yes"},
      {"frmSplash1", "", "timers", "Timer1"},
      {"frmSplash1", "Timer1", "timer", "1 ms on"},
      {"frmSplash1", "Timer1", "handler", "yes"},
      {"frmSplash1", "Label1", "text", ""},
  };
  return rows;
}

// What the three result windows have in common, and the draw window.
std::vector<Row> ResultWindows() {
  // Yields 41 rows: 11 common ones for each of three windows, then 8 for the draw window. The rows
  // for frmSplash3 hold only where the program has that window, so the test has to skip them
  // elsewhere.
  std::vector<Row> rows;
  for (const char* w : {"frmSplash", "frmSplash1", "frmSplash3"}) {
    // Rebuilt on each pass because the window name is part of every row.
    const std::vector<Row> common{
        {w, "", "back", kPaleOrange},
        {w, "", "frame", "fixed dialog, no control box, not in taskbar"},
        {w, "", "controls", "Command1 Label1"},
        {w, "Label1", "rect", "8,8 241x121"},
        {w, "Label1", "back", kPaleOrange},
        {w, "Label1", "fore", "default"},
        {w, "Label1", "font", kBold12},
        {w, "Label1", "align", "left, wrapped"},
        {w, "Command1", "rect", "176,112 81x25"},
        {w, "Command1", "text", "Далее"},
        {w, "Command1", "font", kBold12},
    };
    rows.insert(rows.end(), common.begin(), common.end());
  }
  // The draw window stands apart from the win windows: it is 3 px higher (145 against 142), opens
  // at the screen centre and has no load handler. Its message is already in the design, while the
  // win windows start with an empty Label1.
  const std::vector<Row> draw{
      {"frmSplash3", "", "caption", "Drevon Kaltis - Ничья"},
      {"frmSplash3", "", "client", "261x145"},
      {"frmSplash3", "", "opens", "centre screen"},
      {"frmSplash3", "", "load", "no"},
      {"frmSplash3", "", "timers", "Timer2"},
      {"frmSplash3", "Timer2", "timer", "1 ms on"},
      {"frmSplash3", "Timer2", "handler", "no"},
      {"frmSplash3", "Label1", "text",
       "Ничья: оба танка (красный и зеленый) были уничтожены. К сожалению погибли все!"},
  };
  rows.insert(rows.end(), draw.begin(), draw.end());
  return rows;
}

// Where the programs differ.
struct Difference {
  // A row is checked for exactly the programs listed here; the others are not looked at. A value
  // that differs between programs therefore takes one row per group, as with the intro timer's 1
  // ms and 2000 ms.
  std::vector<const game::Edition*> programs;
  Row row;
};

std::vector<Difference> Differences() {
  // The groups overlap: DrevonKaltis3 is a two-player program, but the Timer2 row of frmSplash
  // puts it with the single-player edition. A row must use the group that fits its own property.
  const std::vector<const game::Edition*> single{&editions::Single()};
  const std::vector<const game::Edition*> twoPlayer{
      &editions::DrevonKaltis1(), &editions::DrevonKaltis2(), &editions::DrevonKaltis3()};
  const std::vector<const game::Edition*> ownRedTick{&editions::DrevonKaltis1(),
                                                     &editions::DrevonKaltis2()};
  const std::vector<const game::Edition*> drawLikeSingle{&editions::Single(),
                                                         &editions::DrevonKaltis3()};
  // Not const, because the loop below appends the rows for the level buttons.
  std::vector<Difference> rows{
      // The intro stays 2000 ms in the two-player programs.
      {single, {"frmSplash2", "Timer1", "timer", "1 ms on"}},
      {twoPlayer, {"frmSplash2", "Timer1", "timer", "2000 ms on"}},

      // The start menu: level buttons and Timer1 in the single-player edition
      // only; without them it ends below the second name box.
      {single, {"Form2", "", "client", "154x165"}},
      {single, {"Form2", "", "controls", "Option3 Option2 Option1 Text2 Text1"}},
      {single, {"Form2", "", "timers", "Timer1"}},
      {single, {"Form2", "Option3", "rect", "8,136 137x25"}},
      {single, {"Form2", "Option3", "text", "Сложный"}},
      {single, {"Form2", "Option3", "selected", "no"}},
      {single, {"Form2", "Option3", "tab", "4"}},
      {single, {"Form2", "Option2", "rect", "8,104 137x25"}},
      {single, {"Form2", "Option2", "text", "Средний"}},
      {single, {"Form2", "Option2", "selected", "no"}},
      {single, {"Form2", "Option2", "tab", "3"}},
      {single, {"Form2", "Option1", "rect", "8,72 137x25"}},
      {single, {"Form2", "Option1", "text", "Легкий"}},
      {single, {"Form2", "Option1", "selected", "yes"}},
      {single, {"Form2", "Option1", "tab", "2"}},
      {single, {"Form2", "Timer1", "timer", "15 ms on"}},
      {single, {"Form2", "Timer1", "handler", "no"}},
      {twoPlayer, {"Form2", "", "client", "154x79"}},
      {twoPlayer, {"Form2", "", "controls", "Text2 Text1"}},
      {twoPlayer, {"Form2", "", "timers", ""}},
      {twoPlayer, {"Form2", "Option1", "text", "absent"}},
      {twoPlayer, {"Form2", "Timer1", "timer", "absent"}},

      // The battle field: the opponent timers and the load handler.
      {single, {"Form1", "", "load", "yes"}},
      {single, {"Form1", "", "timers",
                "bot1 bot2 bot3 greenkill redkill tank2kill tank1kill tank2kill2 tank2kill22 "
                "boom22 boom21 boom12 boom11 gotanks"}},
      {single, {"Form1", "bot1", "timer", "1 ms off"}},
      {single, {"Form1", "bot2", "timer", "1 ms off"}},
      {single, {"Form1", "bot3", "timer", "1 ms off"}},
      {twoPlayer, {"Form1", "", "load", "no"}},
      {twoPlayer, {"Form1", "", "timers",
                   "greenkill redkill tank2kill tank1kill tank2kill2 tank2kill22 "
                   "boom22 boom21 boom12 boom11 gotanks"}},
      {twoPlayer, {"Form1", "bot1", "timer", "absent"}},

      // The green player's win window closes itself on a draw only where the
      // draw window alone ends a draw.
      {drawLikeSingle, {"frmSplash", "Timer2", "handler", "yes"}},
      {ownRedTick, {"frmSplash", "Timer2", "handler", "no"}},

      // "Drevon Kaltis" has no draw window.
      {{&editions::DrevonKaltis1()}, {"frmSplash3", "", "caption", "absent"}},
  };
  // The level buttons look alike: pressed-in push buttons on the field's picture.
  for (const char* b : {"Option3", "Option2", "Option1"}) {
    // Four rows for each of three buttons, 12 in all, limited to the single-player edition because
    // the two-player start menu has no such buttons.
    rows.push_back({single, {"Form2", b, "style", "graphical"}});
    rows.push_back({single, {"Form2", b, "back", "128,64,0"}});
    rows.push_back({single, {"Form2", b, "picture", "background 800x600"}});
    rows.push_back({single, {"Form2", b, "font", kBold12}});
  }
  return rows;
}

// Runs in two passes: first the shared rows against every edition, then each differing row against
// the programs it names. EXPECT_EQ lets the loops go on after a mismatch, so a single run reports
// all values that differ, each with its program, window, control and property.
TEST(Design, EveryWindowOfEveryProgram) {
  // A copy, because Shared() hands out its static list as const and the result windows' rows are
  // appended here.
  std::vector<Row> shared = Shared();
  for (const Row& r : ResultWindows()) shared.push_back(r);
  for (const game::Edition* e : editions::All()) {
    // One session serves all shared rows of an edition. That works because Read builds its own
    // window each time and only reads properties from it.
    Session s(*e);
    for (const Row& r : shared) {
      // Without this skip the draw window's rows would read "absent" in a program that lacks it
      // and fail. That it is missing from DrevonKaltis1 is checked by a row of Differences
      // instead.
      if (std::string(r.window) == "frmSplash3" && !s.game.frmSplash3.Present()) continue;
      EXPECT_EQ(Read(s.game, r), r.expected)
          << e->programName << ": " << r.window << " " << r.control << " " << r.property;
    }
  }
  for (const Difference& d : Differences())
    for (const game::Edition* e : d.programs) {
      // The programs change from row to row here, so each pairing of row and program gets a
      // session of its own.
      Session s(*e);
      EXPECT_EQ(Read(s.game, d.row), d.row.expected)
          << e->programName << ": " << d.row.window << " " << d.row.control << " "
          << d.row.property;
    }
}

}  // namespace
