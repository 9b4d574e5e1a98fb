#pragma once
// The program's start and end: the process initialisation, the main routine that assembles
// the windows and threads and runs the event loop, and the shutdown step.

namespace vorna {

class SingleInstance;

// The program: when a copy already runs for this user and display, shows its main window and
// returns 0 with one log line; otherwise processInit and runMain.
int startProgram(char* argv0);

// Before anything else: the previous run's log file and build backup go, the logger starts,
// and Qt is told to follow the display's scale (followDisplayScale).
void processInit();

// Qt follows the display's own scale: QT_SCALE_FACTOR is set to "1" (no factor of its own) for
// this process, unless the user set a factor, which is kept. Logs the variable's value.
void followDisplayScale();

// Builds the windows, starts the threads, runs the event loop until the user quits (tray, or
// SIGINT/SIGTERM) and returns the process's exit code. argv0 is the program's start name.
// With instance (may be null): later starts are answered by showing the main window.
int runMain(char* argv0, SingleInstance* instance = nullptr);

// Logs "unInit()" and flushes the log.
void unInit();

}  // namespace vorna
