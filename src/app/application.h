#pragma once
// The program's start and end: the process initialisation, the main routine that assembles
// the windows and threads and runs the event loop, and the shutdown step.

namespace vorna {

// Before anything else: the previous run's log file and build backup go, the logger starts,
// and Qt is told to follow the display's scale without a user factor.
void processInit();

// Builds the windows, starts the threads, runs the event loop until the user quits (tray, or
// SIGINT/SIGTERM) and returns the process's exit code. argv0 is the program's start name.
int runMain(char* argv0);

// Logs "unInit()" and flushes the log.
void unInit();

}  // namespace vorna
