#include "platform/qt/resources.h"

#include <QtGlobal>

// The resources live in a static library where nothing references them, so
// they are pulled in by name. Outside any namespace: the macro declares the
// functions it calls.
static void InitResources() {
  Q_INIT_RESOURCE(pictures);
  Q_INIT_RESOURCE(dk_sounds);
}

namespace platform::qt {

void UseResources() {
  static const bool done = (InitResources(), true);
  (void)done;
}

}  // namespace platform::qt
