// The run time's fonts as Qt fonts.
#pragma once

#include <QFont>

#include "platform/controls.h"

namespace platform::qt {

// "Century Gothic" where installed, else "URW Gothic" (near metric-compatible,
// with Cyrillic), else the system's sans; bold and size as asked.
QFont ToQFont(const platform::Font& font);

}  // namespace platform::qt
