#include "shared/screen/backends/termination_signals.h"

// A page has no signals: closing its tab ends it at once, like a power cut of a PC (a result
// is saved only once the class server has confirmed it, so nothing half saved remains).
// A request that comes another way is noted for the waits that ask.

namespace mojitan {

namespace {
bool requested = false;
}

void TerminationSignals::install() {}
bool TerminationSignals::raised() { return requested; }
int TerminationSignals::fd() { return -1; }
void* TerminationSignals::event() { return nullptr; }
void TerminationSignals::raise() { requested = true; }

} // namespace mojitan
