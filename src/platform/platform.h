#pragma once
// The operating-system seam. Everything here has a posix/ and a win/ implementation; the rest
// of the program never asks which system it runs on.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/neighbour.h"
#include "base/net_io_stat.h"
#include "platform/new_file.h"

namespace vorna::platform {

// The service's home directory: VORNA_SERVICE_HOME when set and non-empty, otherwise
// "C:\ProgramData\ZeroTier\One" on Windows and "/var/lib/zerotier-one" on Linux.
std::filesystem::path serviceHomeDir();

// Where the saved-networks file of this name lives: APPDATA joined with "..\Local\ZeroTier\"
// when APPDATA is set and non-empty (normalised); otherwise the relative "..\Local\ZeroTier\"
// on Windows and $XDG_DATA_HOME/ZeroTier/ (default ~/.local/share/ZeroTier/) on Linux.
std::filesystem::path savedNetworksPath(std::string_view fileName);

// The folder of this program's own settings: $XDG_CONFIG_HOME/vorna (default ~/.config/vorna)
// on Linux, %APPDATA%\vorna on Windows.
std::filesystem::path userConfigDir();

// The folder whose desktop entries the session starts at login: $XDG_CONFIG_HOME/autostart
// (default ~/.config/autostart) on Linux; none on Windows.
std::optional<std::filesystem::path> userAutostartDir();

// This program's folder for the user's state that outlives a run, such as logs:
// $XDG_STATE_HOME/vorna ($XDG_STATE_HOME when it is an absolute path, otherwise ~/.local/state)
// on Linux; %LOCALAPPDATA%\VORNA on Windows.
std::filesystem::path programStateDir();

// The folder for the one-copy lock of this user's session: none where the GUI toolkit's
// runtime folder is the place (Linux: $XDG_RUNTIME_DIR, or the private folder the toolkit
// makes); programStateDir() on Windows, where the toolkit's runtime folder is the home folder.
std::optional<std::filesystem::path> instanceLockFolder();

// The part of the one-copy names that tells this user's sessions apart: the display on Linux
// (WAYLAND_DISPLAY, else DISPLAY, with characters other than letters, digits, "." and "-" as
// "_"; "none" without one), "session-<id>" on Windows.
std::string sessionInstanceKey();

// Whether the server at the other end of a connected local socket (its native descriptor, as
// the toolkit gives it) runs as this process's user, in its session where the system has
// sessions: the peer's credentials on Linux, the account of the named pipe's server process on
// Windows. An error where the system does not say.
Result<bool> localServerIsThisUser(intptr_t descriptor);

// The longest tray tool tip the system shows whole, in UTF-16 code units: 127 on Windows (the
// notification area keeps 128 with the terminating zero, and the rest is cut); none on Linux.
std::optional<size_t> trayToolTipLimit();

// Whether this process may create and delete files in the folder.
bool mayWrite(const std::filesystem::path& folder);

// Whether this process may put a new file in place of file by a rename (or make it, where it is
// missing): its folder lets this process make files, and on Windows, where a file's own access
// list and read-only mark stand in the way too, file is one this process may remove.
bool mayReplace(const std::filesystem::path& file);

// The second place the service token may be copied to for a desktop user
// (~/.zeroTierOneAuthToken on Linux, %LOCALAPPDATA%\VORNA\authtoken.secret on Windows). Fails
// where HOME (on Linux) is not an absolute path: the copy never lands in the working folder.
Result<std::filesystem::path> userTokenCopyPath();

// The service token read with the administrator's rights, asked for once (pkexec on Linux).
struct AdminTokenRead {
    enum class Ending {
        Read,           // token holds what the file holds
        Cancelled,      // the user dismissed the password dialog
        NotAuthorised,  // the rights were refused, or the request itself failed
        Unavailable,    // this system has no way to ask for them (no pkexec)
        Failed,         // the rights were given but the file could not be printed
    };
    Ending ending = Ending::Failed;
    std::string token;   // Read only; at most adminReadLimit bytes
    std::string reason;  // otherwise: why, in the system's words; never the file's content
};
inline constexpr size_t adminReadLimit = 1024;

// Prints serviceHome/authtoken.secret with the administrator's rights: on Linux
// "pkexec /usr/bin/cat <home>/authtoken.secret", no shell, the program's full path fixed, the
// service home (absolute and normalised, or refused) as the one variable part. On Windows a
// program that holds the rights reads the file itself; otherwise it starts its own helper
// through the consent prompt ("<vorna.exe> --vorna-admin read-service-token"), which reads the
// standard service folder's token file (the only one it knows) and hands it back. Either reads
// a plain file only, never through a link. An answer over adminReadLimit bytes fails.
// A stop request (the program is quitting) kills pkexec, waiting for the password dialog, and
// reaps it; the read then fails.
AdminTokenRead readServiceTokenAsAdministrator(const std::filesystem::path& serviceHome,
                                               std::stop_token stop = {});

// Whether readServiceTokenAsAdministrator can ask for the rights here (pkexec is installed;
// always on Windows).
bool canAskForAdminRights();

// When the command line is the one this program is given to act as its own administrator's
// helper (Windows, above), does that one action and returns the exit code for the process;
// none for every other command line, and always on Linux. main() asks before anything else.
std::optional<int> runAdministratorAction(int argc, const char* const* argv);

// The commands that give the user a copy of the token by hand, for a system where the rights
// cannot be asked for from here; empty where the user keeps no copy.
std::string manualTokenCopyCommand(const std::filesystem::path& serviceHome);

// An icon as pixels: RGBA, 8 bits a channel, rows top to bottom without padding.
struct NotificationImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes; empty: no image
};

// A notification for the desktop.
struct DesktopNotification {
    std::string appName;       // the program's name as the desktop shows it
    std::string appIcon;       // the icon's name in the icon theme (an installed program's)
    std::string desktopEntry;  // the desktop entry's name without ".desktop"
    std::string summary;
    std::string body;         // plain text
    uint32_t replacesId = 0;  // the id of the notification it takes the place of; 0: none
    bool critical = false;
    NotificationImage image;  // the icon itself, for a program not installed
};

// Shows the notification through the desktop's notification service (on Linux
// org.freedesktop.Notifications on the session bus, with a time-out of a few seconds) and
// returns the id the service gave it. Fails when no session bus or no notification service
// answers, and on Windows, which has none.
Result<uint32_t> showDesktopNotification(const DesktopNotification& notification);

// Output and error of a child process; the output is returned also with an error.
struct CommandResult {
    std::string output;
    std::optional<Error> error;
};

// Runs program (looked up on PATH only, never the working directory; empty and relative PATH
// entries skipped) with exactly two arguments, no shell, its standard output and error merged
// in the order written; waits for it. hide: no console window (Windows).
CommandResult runProgram(std::string_view program, std::string_view arg1, std::string_view arg2,
                         bool hide);

// The ZeroTier One system service: start/stop ("start" or "stop") and the state query, whose
// output on every system has the Windows form "STATE : 4 RUNNING".
// A stop request ends the command where it can be ended (pkexec waiting for the password, on
// Linux), as a failure.
CommandResult serviceControl(std::string_view verb, std::stop_token stop = {});
CommandResult serviceQuery();

// One record per adapter; fails as a whole, with "<call>: <system description>".
Result<std::vector<SNetIOStat>> readAdapterCounters();

// The same from a table in the form of Linux's /proc/net/dev at path, which a simulated
// service writes for the demo and the tests (Linux only; fails elsewhere).
Result<std::vector<SNetIOStat>> readAdapterCountersFrom(const std::filesystem::path& table);

// The adapter name under which a network's traffic is found: "ZeroTier One [<id>]" on
// Windows, the interface the service names in portDeviceName on Linux.
std::string adapterNameOfNetwork(std::string_view networkId, std::string_view portDeviceName);

// The neighbour table's entries on the adapter of this name (as adapterNameOfNetwork gives
// it), IPv4 and IPv6: every address paired with a 6-byte link-layer address. Entries still
// being resolved or whose resolution failed, and those the system keeps without resolving
// (multicast groups, loopback), pair no neighbour with its address and are left out. Linux asks the
// kernel over rtnetlink, Windows IP Helper's GetIpNetTable2; the answer comes within about a second
// or the call fails. Fails with "<call> <adapter>: <why>" for an adapter the system does not
// have.
Result<std::vector<Neighbour>> neighbours(std::string_view adapter);

// The form of archive this system's users open without installing anything: a .tar.gz on
// Linux, a .zip on Windows.
enum class ArchiveForm { TarGz, Zip };
ArchiveForm nativeArchiveForm();

// Windows starts a GUI program without a console: its standard output and error, which were
// handed no file or pipe, then go to the console of the program that started it, if that has
// one (a command prompt), so that its banner and console lines can be read there. Streams the
// starter redirected stay as they are. Nothing to do elsewhere. Call first thing in main().
void useStarterConsole();

// The running executable's path.
Result<std::filesystem::path> executablePath();

// Starts a program detached from this process, in the given working directory.
Outcome startDetached(const std::filesystem::path& program,
                      const std::filesystem::path& workingDirectory);

// While it exists, a request from outside to end the process calls onQuit instead of ending it:
// SIGINT or SIGTERM on Linux; Control+C, Control+Break or the closing of its console on
// Windows. onQuit runs on a thread that is not the caller's and must return soon (it hands the
// quit to the thread that acts on it). Nothing wakes up in between: the watch costs no time
// until a request arrives. Its end brings the default handling back. One watch at a time.
class QuitRequestWatch {
  public:
    struct State;  // the system's part
    explicit QuitRequestWatch(std::unique_ptr<State> state);
    ~QuitRequestWatch();
    QuitRequestWatch(const QuitRequestWatch&) = delete;
    QuitRequestWatch& operator=(const QuitRequestWatch&) = delete;

  private:
    std::unique_ptr<State> state_;
};
Result<std::unique_ptr<QuitRequestWatch>> watchQuitRequests(std::function<void()> onQuit);

// The local calendar time of a moment and the local offset from UTC in seconds at that moment.
struct LocalTime {
    std::tm calendar{};
    long offsetSeconds = 0;
};
LocalTime localTime(std::time_t moment);

// Receives a file's content piece by piece; an error stops the reading with it.
using FilePieceSink = std::function<Outcome(std::string_view piece)>;

// Reads the file at path (symbolic links followed) from its start, handing every piece to sink.
// Only a regular file is read: a FIFO, device, socket or directory is refused before anything
// is read from it or waited for, so neither an endless device nor a pipe without a writer can
// hold the caller. A file larger than maxBytes is refused (also one that grows past it while
// being read). Errors name the path and never the content; they start "open <path>: " when
// the file cannot be opened at all.
Outcome readRegularFile(const std::filesystem::path& path, uint64_t maxBytes,
                        const FilePieceSink& sink);

// Renames from over to, replacing to atomically where the system allows (also the running
// executable's file).
Outcome replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace vorna::platform
