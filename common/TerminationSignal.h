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

// A descriptor that becomes readable when the first SIGTERM or SIGINT comes, and stays readable (nobody
// reads it): a wait of the GUI thread elsewhere (a send to another program that does not answer) watches
// it and gives up at once, so that the close is not held behind it until the wait's time-out. -1 when it
// cannot be made.
int SignalledFd();

} // namespace termination
