/*
 * Builds the start menu and carries its choices into a battle. The constructor lays out two name
 * boxes and, in an edition with a computer opponent, three level buttons, then ties the two menu
 * items to their handlers. Starting a battle copies the names into the battle field's labels,
 * closes the menu and shows the field; the other item only closes the menu.
 */
#include "game/form2.h"

#include "game/form1.h"

namespace game {

using platform::BorderStyle;
using platform::Color;
using platform::StartUpPosition;

// Runs as a default member initializer in the header, so game must stay declared ahead of the
// buttons. Gives null without a computer opponent, so the buttons may be dereferenced only under
// the same edition flag.
std::unique_ptr<platform::OptionButton> Form2::LevelButton(const char* name) {
  if (!game.edition.computerOpponent) return nullptr;
  return std::make_unique<platform::OptionButton>(*this, name);
}

// Ticks and does nothing: it has no handler.
std::unique_ptr<platform::Timer> Form2::StartMenuTimer() {
  if (!game.edition.computerOpponent) return nullptr;
  return std::make_unique<platform::Timer>(*this, "Timer1", 15, true);
}

Form2::Form2(Game& g) : platform::Window(g.runtime), game(g) {
  ClassName = "Form2";
  Caption = "Drevon Kaltis";
  ClientWidth = 154;
  ClientHeight = game.edition.startMenuHeight;
  BackColor = Color{255, 224, 192};
  DefaultBackColor = false;
  Picture = BackgroundPicture();
  Border = BorderStyle::Sizable;
  ShowInTaskbar = true;
  Position = StartUpPosition::CenterOwner;

  if (game.edition.computerOpponent) {
    struct Level {
      platform::OptionButton& button;
      float top;
      const char* caption;
      int tab;
    };
    for (const Level& l : {Level{*Option3, 136, "Сложный", 4}, Level{*Option2, 104, "Средний", 3},
                           Level{*Option1, 72, "Легкий", 2}}) {
      l.button.Left = 8, l.button.Top = l.top, l.button.Width = 137, l.button.Height = 25;
      l.button.Caption = l.caption;
      l.button.Graphical = true;
      l.button.BackColor = Color{128, 64, 0};
      l.button.FacePicture = Picture;
      l.button.TabIndex = l.tab;
    }
    Option1->Value = true;
  }
  Text2.Left = 8, Text2.Top = 40, Text2.Width = 137, Text2.Height = 25;
  Text2.Text = " Красный";
  Text2.BackColor = Color{255, 192, 192};
  Text2.TabIndex = 1;
  Text1.Left = 8, Text1.Top = 8, Text1.Width = 137, Text1.Height = 25;
  Text1.Text = " Зеленый";
  Text1.BackColor = Color{192, 255, 192};
  Text1.TabIndex = 0;

  news.Click = [this] { news_Click(); };
  exit.Click = [this] { exit_Click(); };
}

void Form2::news_Click() {
  // Touching the battle field's label creates the battle field, and its load
  // handler reads our level buttons while we still exist.
  platform::Label& green = game.Form1->text1;
  // Caption takes its own copy of the string, so the names outlast the menu and the win windows
  // can read them later.
  green.Caption = Text1.Text;
  platform::Label& red = game.Form1->text2;
  red.Caption = Text2.Text;
  Unload();
  game.Form1.Show();
}

void Form2::exit_Click() { Unload(); }

}  // namespace game
