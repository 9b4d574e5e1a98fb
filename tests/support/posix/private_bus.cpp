/*
 * Runs dbus-daemon as a child process on a socket in a given or temporary directory. Both
 * constructors go through start(), which writes the configuration, forks, and blocks on a pipe
 * until the daemon has printed its address or has gone. The destructor ends the child and waits
 * for it.
 */
#include "support/posix/private_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace vorna::test {

namespace {

// The kind changes only the type element; the policy lets every user own any name and send
// anything. The socket path must match the one start() puts in address_.
std::string configFor(const std::filesystem::path& dir, PrivateBus::Kind kind) {
    const std::string type = kind == PrivateBus::Kind::Session ? "session" : "system";
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>)" +
           type + R"(</type><listen>unix:path=)" + (dir / "bus").string() +
           R"(</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/>
<allow send_type="method_call"/><allow send_type="method_return"/><allow send_type="error"/>
<allow send_type="signal"/><allow receive_type="method_call"/><allow receive_type="method_return"/>
<allow receive_type="error"/><allow receive_type="signal"/></policy></busconfig>
)";
}

}  // namespace

PrivateBus::PrivateBus(Kind kind) {
    start(temp_.path(), kind);
}

PrivateBus::PrivateBus(const std::filesystem::path& dir) {
    start(dir, Kind::System);
}

void PrivateBus::start(const std::filesystem::path& dir, Kind kind) {
    dir_ = dir;
    const auto config = dir_ / "bus.conf";
    writeFile(config, configFor(dir_, kind));
    int ready[2];
    // Here daemon_ is still -1 and address_ empty, which is how a failed start looks to callers
    // and to the destructor.
    if (::pipe(ready) != 0)
        return;
    daemon_ = ::fork();
    if (daemon_ == 0) {
        ::close(ready[0]);
        // Its complaints about this machine's limits are of no interest to a test.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        // The pipe's write end stays open across exec, so the daemon can be given its number:
        // descriptor 4 becomes "--print-address=4".
        const std::string printAddress = "--print-address=" + std::to_string(ready[1]);
        const std::string configFile = "--config-file=" + config.string();
        ::execlp("dbus-daemon", "dbus-daemon", configFile.c_str(), "--nofork", printAddress.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The daemon writes its address once it listens; end of file means it did not start.
    std::string line;
    char byte = 0;
    // End of file can be seen only because the parent has closed its own copy of the write end;
    // otherwise a failed start would block here for good.
    while (::read(ready[0], &byte, 1) == 1 && byte != '\n')
        line += byte;
    ::close(ready[0]);
    // The line serves only as the sign that the daemon listens; the address is built from the
    // configured path.
    if (!line.empty())
        address_ = "unix:path=" + (dir_ / "bus").string();
}

PrivateBus::~PrivateBus() {
    // The guard matters: after a failed fork daemon_ is -1, and kill() with -1 signals every
    // process it may. Waiting reaps the child before temp_ removes the directory.
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
}

}  // namespace vorna::test
