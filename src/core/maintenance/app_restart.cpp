#include "core/maintenance/app_restart.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/log/logger.h"
#include "platform/platform.h"
#include "platform/stop_wait.h"

namespace vorna {

void exitProcessNow(int code) {
    std::cout.flush();
    std::cerr.flush();
    // Flushes every open C output stream, which _Exit is not bound to do.
    std::fflush(nullptr);
    if (sugarLogger != nullptr)
        sugarLogger->flush();
    std::_Exit(code);
}

void appRestart(const std::string& path, int seconds, std::ostream& console,
                const ProcessExit& exitProcess) {
    appRestart(path, seconds, std::stop_token(), console, exitProcess);
}

void appRestart(const std::string& path, int seconds, std::stop_token stop, std::ostream& console,
                const ProcessExit& exitProcess) {
    if (seconds > 0) {
        if (!platform::sleepUntil(
                stop, std::chrono::steady_clock::now() + std::chrono::seconds(seconds))) {
            LogInfo("appRestart: the program is ending; the new build runs at the next start");
            return;
        }
    }
    const std::filesystem::path program(path);
    if (auto started = platform::startDetached(program, program.parent_path()); !started) {
        console << "重新启动程序失败: " << started.error().text << std::endl;
        return;
    }
    console << "程序已重新启动" << std::endl;
    exitProcess(0);
}

}  // namespace vorna
