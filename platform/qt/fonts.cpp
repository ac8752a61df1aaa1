#include "platform/qt/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::qt {

namespace {

bool Usable(const QString& family, bool cyrillic) {
  if (!QFontDatabase::hasFamily(family)) return false;
  return !cyrillic || QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

QString Family(const std::string& wanted, bool cyrillic) {
  // Looking a family up asks fontconfig; the answer does not change while
  // the program runs, and a program asks for only a few.
  struct Choice {
    std::string wanted;
    bool cyrillic;
    QString family;
  };
  static std::vector<Choice> chosen;
  for (const Choice& c : chosen)
    if (c.cyrillic == cyrillic && c.wanted == wanted) return c.family;
  QStringList candidates{QString::fromStdString(wanted)};
  if (wanted == "Century Gothic") candidates << QStringLiteral("URW Gothic");
  QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  for (const QString& c : candidates)
    if (Usable(c, cyrillic)) {
      family = c;
      break;
    }
  chosen.push_back({wanted, cyrillic, family});
  return family;
}

}  // namespace

QFont ToQFont(const platform::Font& font) {
  // Asked for at every tick for every control; a program uses a few fonts.
  static std::vector<std::pair<platform::Font, QFont>> made;
  for (const auto& [wanted, qfont] : made)
    if (wanted == font) return qfont;
  QFont f(Family(font.family, font.cyrillic));
  // The windows are laid out in pixels for 96 dots per inch; sizing text the
  // same way keeps it inside its controls whatever the screen reports.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize * 96.0 / 72.0))));
  f.setBold(font.bold);
  made.emplace_back(font, f);
  return f;
}

}  // namespace platform::qt
