#pragma once
// Starting the new build after a successful swap, and ending the running one.
#include <functional>
#include <iostream>
#include <stop_token>
#include <string>

namespace vorna {

// Ends the process at once with code: standard output and the log are written out first, then
// no destructor, exit handler or other thread runs any more.
[[noreturn]] void exitProcessNow(int code);

using ProcessExit = std::function<void(int code)>;

// Waits seconds, starts the file at path with no arguments in path's directory (sharing this
// process's standard input, output and error) and ends this process with exit code 0. When the
// start fails it prints "重新启动程序失败: <error>" and returns; the program carries on.
void appRestart(const std::string& path, int seconds, std::ostream& console = std::cout,
                const ProcessExit& exitProcess = exitProcessNow);

// The same, but a stop requested during the wait (the user quits the program meanwhile) ends
// the wait and nothing is started: the new build runs at the next start.
void appRestart(const std::string& path, int seconds, std::stop_token stop,
                std::ostream& console = std::cout, const ProcessExit& exitProcess = exitProcessNow);

}  // namespace vorna
