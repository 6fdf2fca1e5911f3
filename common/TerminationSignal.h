#pragma once
// SIGTERM and SIGINT as a normal close: the signal handler only wakes the GUI thread (through a pipe),
// and the program's own close sequence runs there, so temporary folders and endpoints go as they do
// when the program is closed by hand. A second signal while that close runs ends the process the
// default way.
#include <functional>

class QObject;

namespace termination {

// Calls `onSignal` on the GUI thread when the process gets SIGTERM or SIGINT. One watch per process
// (a later call replaces the earlier one); it ends with `owner`, and the signals then end the process
// the default way again.
void Watch(QObject* owner, std::function<void()> onSignal);

} // namespace termination
