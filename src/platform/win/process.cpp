// Child processes, the executable's own path, detached starts and file replacement on Windows.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "platform/win/child_process.h"
#include "platform/win/handle.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform {

namespace {

using win::Handle;
using win::pathText;
using win::systemErrorText;
using win::toUtf8;
using win::toWide;

// Changes one UTF-16 unit at a time, so the length stays the same. It serves only comparisons of
// file extensions here.
std::wstring lowered(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// Cuts at each ';' and keeps empty items: L"a;;b" gives "a", "" and "b", and an empty list gives
// one empty item. Both callers therefore skip empty items themselves.
std::vector<std::wstring> splitList(const std::wstring& list) {
    std::vector<std::wstring> items;
    size_t start = 0;
    // The bound includes list.size() so that the text after the last ';' is still taken. For the
    // last item end is list.size(), start becomes one more than that, and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring item = list.substr(start, end - start);
        start = end + 1;
        // PATH entries may be quoted when they hold a ';'.
        item.erase(std::remove(item.begin(), item.end(), L'"'), item.end());
        items.push_back(std::move(item));
    }
    return items;
}

// A path that does not exist, or whose attributes cannot be read, counts as no file, so the search
// simply goes on to the next candidate.
bool isFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The program in an absolute PATH entry, with the extensions of PATHEXT. The working
// directory, which Windows' own search would try first, is never searched.
Result<std::wstring> findOnPath(std::string_view name) {
    if (name.empty())
        return fail("no program name given");
    // The count 4 is given because the literal holds a NUL, at which a plain C string would end.
    // Separators and the drive colon are refused since the name is appended to each PATH
    // directory, and something like "..\tool" would leave it.
    if (name.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) {
        return fail("\"" + std::string(name) + "\": a program is named without a path");
    }
    const std::wstring wideName = toWide(name);
    std::wstring extensionList = win::environmentVariable(L"PATHEXT").value_or(L"");
    if (extensionList.empty())
        extensionList = L".COM;.EXE;.BAT;.CMD";
    std::vector<std::wstring> extensions;
    for (auto& extension : splitList(extensionList)) {
        if (!extension.empty())
            extensions.push_back(lowered(extension));
    }
    const size_t dot = wideName.rfind(L'.');
    // The items of PATHEXT include their dot, so the name is compared from its last dot on:
    // "tool.EXE" becomes ".exe" and is looked up as it stands. For "python3.11" the tail ".11" is
    // not in the usual list, so the extensions are tried after the whole name.
    const bool hasKnownExtension =
        dot != std::wstring::npos && std::find(extensions.begin(), extensions.end(),
                                               lowered(wideName.substr(dot))) != extensions.end();

    const std::wstring path = win::environmentVariable(L"PATH").value_or(L"");
    for (const auto& directory : splitList(path)) {
        // An empty or relative entry would be resolved against the working directory. On Windows
        // "\bin" and "C:bin" are relative too, as each lacks either the drive or the root.
        if (directory.empty() || !std::filesystem::path(directory).is_absolute())
            continue;
        std::wstring base = directory;
        if (base.back() != L'\\' && base.back() != L'/')
            base += L'\\';
        base += wideName;
        if (hasKnownExtension) {
            if (isFile(base))
                return base;
            continue;
        }
        // The order of PATHEXT decides within one directory, but an earlier directory wins over a
        // later one whatever the extension.
        for (const auto& extension : extensions) {
            if (isFile(base + extension))
                return base + extension;
        }
    }
    return fail("\"" + std::string(name) + "\": executable file not found in %PATH%");
}

// Quotes one argument so that the C runtime's parser gives it back unchanged.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    // An empty argument must take the quoted path and become "", otherwise it would vanish from
    // the command line and the arguments after it would move up by one.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    // Backslashes are held back until the next character is known, because the parser treats them
    // as escapes only in front of a double quote.
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Doubled backslashes read as literal ones and the extra one escapes the quote: one
            // backslash before a quote comes out as three backslashes and the quote.
            commandLine.append(backslashes * 2 + 1, L'\\');
        } else {
            commandLine.append(backslashes, L'\\');
        }
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

bool isBatchFile(const std::wstring& program) {
    const std::wstring name = lowered(program);
    return name.ends_with(L".bat") || name.ends_with(L".cmd");
}

// A batch file runs under cmd.exe, which reads its own meaning into these characters
// whatever the quoting: such arguments are refused rather than passed on.
bool safeForBatchFile(std::string_view argument) {
    return argument.find_first_of(std::string_view("\"%^&|<>!\r\n\0", 11)) ==
           std::string_view::npos;
}

// What CreateProcessW needs: the full path of the image to run, and the command line the new
// process sees. With the image given separately, Windows does not search for it by the first word
// of the command line.
struct Launch {
    std::wstring application;
    std::wstring commandLine;
};

Result<Launch> launchOf(const std::wstring& program, std::string_view arg1, std::string_view arg2) {
    Launch launch;
    if (!isBatchFile(program)) {
        launch.application = program;
        appendQuoted(launch.commandLine, program);
        for (const auto argument : {arg1, arg2}) {
            launch.commandLine += L' ';
            appendQuoted(launch.commandLine, toWide(argument));
        }
        return launch;
    }
    if (!safeForBatchFile(arg1) || !safeForBatchFile(arg2)) {
        return fail(toUtf8(program) + ": an argument holds characters a batch file cannot take");
    }
    const auto system = win::systemFolder();
    if (!system)
        return std::unexpected(system.error());
    launch.application = *system + L"\\cmd.exe";
    launch.commandLine = L"cmd.exe /d /e:ON /v:OFF /c \"\"" + program + L"\"";
    for (const auto argument : {arg1, arg2}) {
        // Quoted only where cmd.exe would split it: the batch file's %1 keeps the quotes.
        const std::wstring wide = toWide(argument);
        const bool split = wide.empty() || wide.find_first_of(L" \t,;=") != std::wstring::npos;
        launch.commandLine += split ? L" \"" + wide + L"\"" : L" " + wide;
    }
    launch.commandLine += L"\"";
    return launch;
}

// A process attribute list with one entry: the handles a child may inherit. Windows keeps the
// pointer to the handle array rather than a copy, so the array must outlive this object; both
// callers declare it first. A failure in the constructor shows only as get() returning null.
class AttributeList {
  public:
    AttributeList(HANDLE* handles, size_t count) {
        // The first call is expected to fail: with no list given it only reports the size to
        // allocate for one attribute.
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_ = std::make_unique<char[]>(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
        if (!::InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            list_ = nullptr;
            return;
        }
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                         count * sizeof(HANDLE), nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list_);
            // Null tells the caller about the failure and keeps the destructor from deleting the
            // list a second time.
            list_ = nullptr;
        }
    }
    ~AttributeList() {
        if (list_ != nullptr)
            ::DeleteProcThreadAttributeList(list_);
    }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    std::unique_ptr<char[]> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

Result<std::wstring> win::systemFolder() {
    wchar_t system[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return fail("GetSystemDirectoryW: " + systemErrorText(::GetLastError()));
    return std::wstring(system, length);
}

CommandResult runProgram(std::string_view program, std::string_view arg1, std::string_view arg2,
                         bool hide) {
    const auto path = findOnPath(program);
    if (!path) {
        CommandResult result;
        result.error = path.error();
        return result;
    }
    return win::runProgramAt(*path, program, arg1, arg2, hide);
}

namespace win {

CommandResult runProgramAt(const std::wstring& path, std::string_view shownName,
                           std::string_view arg1, std::string_view arg2, bool hide) {
    CommandResult result;
    const std::string commandText =
        std::string(shownName) + " " + std::string(arg1) + " " + std::string(arg2);
    if (arg1.find('\0') != std::string_view::npos || arg2.find('\0') != std::string_view::npos) {
        result.error = Error("an argument of " + std::string(shownName) + " holds a NUL byte");
        return result;
    }
    auto launch = launchOf(path, arg1, arg2);
    if (!launch) {
        result.error = launch.error();
        return result;
    }

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd;
    Handle writeEnd;
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &inheritable, 0)) {
        result.error =
            Error("start " + commandText + ": CreatePipe: " + systemErrorText(::GetLastError()));
        return result;
    }
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, OPEN_EXISTING, 0, nullptr));
    if (!input.valid()) {
        result.error =
            Error("start " + commandText + ": open NUL: " + systemErrorText(::GetLastError()));
        return result;
    }

    // Only these two handles reach the child, so a command started by another thread at the
    // same moment never holds our pipe open.
    HANDLE inherited[] = {input.get(), writeEnd.get()};
    AttributeList attributes(inherited, 2);
    if (attributes.get() == nullptr) {
        result.error = Error("start " + commandText +
                             ": attribute list: " + systemErrorText(::GetLastError()));
        return result;
    }
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.get();
    startup.StartupInfo.hStdOutput = writeEnd.get();
    startup.StartupInfo.hStdError = writeEnd.get();  // one pipe: the order written is kept
    if (hide) {
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = SW_HIDE;
    }
    startup.lpAttributeList = attributes.get();
    DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT;
    if (hide)
        flags |= CREATE_NO_WINDOW;

    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(launch->application.c_str(), launch->commandLine.data(), nullptr, nullptr,
                          TRUE, flags, nullptr, nullptr, &startup.StartupInfo, &process)) {
        result.error = Error("start " + commandText + ": " + systemErrorText(::GetLastError()));
        return result;
    }
    Handle child(process.hProcess);
    Handle thread(process.hThread);
    writeEnd.reset();
    input.reset();

    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        result.output.append(buffer, got);
    }
    ::WaitForSingleObject(child.get(), INFINITE);
    DWORD exitCode = 0;
    if (!::GetExitCodeProcess(child.get(), &exitCode)) {
        result.error = Error("wait for " + commandText + ": " + systemErrorText(::GetLastError()));
    } else if (exitCode != 0) {
        result.error = Error(commandText + ": exit status " + std::to_string(exitCode));
    }
    return result;
}

}  // namespace win

Result<std::filesystem::path> executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length is a whole path. The buffer grows from 260 to 520, 1040 and so on until
        // it fits.
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return fail("GetModuleFileNameW: " + systemErrorText(::GetLastError()));
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Starts a program without arguments and returns as soon as the process exists; how it ends is not
// observed. The command line holds just the quoted program path, which becomes its first argument.
Outcome startDetached(const std::filesystem::path& program,
                      const std::filesystem::path& workingDirectory) {
    std::wstring commandLine;
    appendQuoted(commandLine, program.native());

    // The new process shares our standard input, output and error: inheritable copies of
    // those three handles are given to it, and no other handle of ours reaches it. A program
    // without them (no console, nothing redirected) passes none.
    const DWORD standardIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    Handle copies[3];
    HANDLE inherited[3] = {};
    size_t inheritedCount = 0;
    for (size_t i = 0; i < 3; ++i) {
        const HANDLE standard = ::GetStdHandle(standardIds[i]);
        if (standard == nullptr || standard == INVALID_HANDLE_VALUE)
            continue;
        // Duplicating makes inheritable copies while our own standard handles keep their flags.
        // The copies are closed on return, by which time the child has its own.
        if (::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(),
                              copies[i].put(), 0, TRUE, DUPLICATE_SAME_ACCESS)) {
            // The list is packed without gaps, while copies keeps its place per stream: with only
            // output and error present, inherited holds two handles and copies[0] stays null.
            inherited[inheritedCount++] = copies[i].get();
        }
    }
    std::optional<AttributeList> attributes;
    if (inheritedCount > 0)
        attributes.emplace(inherited, inheritedCount);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    // Its own process group, so a Ctrl+C meant for us does not reach it.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP;
    BOOL inheritHandles = FALSE;
    // Without a usable list nothing is inherited at all. Turning inheritance on without it would
    // hand over every inheritable handle of this process.
    if (attributes && attributes->get() != nullptr) {
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = copies[0].get();
        startup.StartupInfo.hStdOutput = copies[1].get();
        startup.StartupInfo.hStdError = copies[2].get();
        startup.lpAttributeList = attributes->get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
        inheritHandles = TRUE;
    }
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, inheritHandles,
                          flags, nullptr, workingDirectory.c_str(), &startup.StartupInfo,
                          &process)) {
        return fail("start " + pathText(program) + " in " + pathText(workingDirectory) + ": " +
                    systemErrorText(::GetLastError()));
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return {};
}

// Moves a file over another, replacing it if it exists. Copying is not allowed as a fallback, so
// both paths must be on the same volume, and an existing directory cannot be replaced.
Outcome replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return fail("rename " + pathText(from) + " to " + pathText(to) + ": " +
                    systemErrorText(::GetLastError()));
    }
    return {};
}

}  // namespace vorna::platform
