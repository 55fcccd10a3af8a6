// Ctrl-C and SIGTERM as a request to stop a run: the games played so far are still written.
#pragma once

// From now on SIGINT and SIGTERM only note the request; a second one ends the program at once.
void catchStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
