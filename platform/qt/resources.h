// The pictures and sounds compiled into the program.
#pragma once

namespace platform::qt {

// Makes ":/pictures/..." and ":/sounds/..." available; safe to call again.
void UseResources();

}  // namespace platform::qt
