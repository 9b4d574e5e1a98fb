// A small Windows program the platform tests start as a child:
//   test_helper                 writes its working directory (UTF-8) to "started" there
//   test_helper args <a>...     prints each argument as the C runtime parsed it, one per line
//                               between brackets
//   test_helper wait <file>     runs until file exists (at most a minute)
//   test_helper admin-token <home>, admin-planet <home>
//                               the program's administrator's helper, acting on the service
//                               folder home instead of the standard one
// A copy named net.exe or sc.exe stands in for the system's tool: it notes "<name> <args>" in
// calls.log beside itself, prints answer.txt from there when it exists, and exits with the
// number in exit.txt (0 without one).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/win/admin_helper.h"

namespace {

std::string utf8Of(const std::wstring& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), length, nullptr, nullptr);
    return out;
}

int writeWorkingDirectory() {
    const auto here = std::filesystem::current_path();
    {
        std::ofstream out(here / L"started.tmp", std::ios::binary);
        out << utf8Of(here.native());
    }
    // Appears whole or not at all for the test that waits for it.
    std::filesystem::rename(here / L"started.tmp", here / L"started");
    return 0;
}

int printArguments(int count, wchar_t** arguments) {
    // Bytes as they are: no "\r" put in front of each "\n".
    _setmode(_fileno(stdout), _O_BINARY);
    std::string text;
    for (int i = 2; i < count; ++i)
        text += "[" + utf8Of(arguments[i]) + "]\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int waitFor(const wchar_t* file) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > until)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int standInForTool(const std::filesystem::path& self, int count, wchar_t** arguments) {
    const auto folder = self.parent_path();
    std::string call = utf8Of(self.stem().native());
    for (int i = 1; i < count; ++i)
        call += " " + utf8Of(arguments[i]);
    std::ofstream(folder / L"calls.log", std::ios::binary | std::ios::app) << call << "\r\n";
    const std::string answer = fileContent(folder / L"answer.txt");
    _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    const std::string exitCode = fileContent(folder / L"exit.txt");
    return exitCode.empty() ? 0 : std::stoi(exitCode);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    const auto found = vorna::platform::executablePath();
    const std::filesystem::path self = found ? *found : std::filesystem::path(arguments[0]);
    const std::wstring name = self.stem().native();
    if (name == L"net" || name == L"sc")
        return standInForTool(self, count, arguments);
    if (count == 1)
        return writeWorkingDirectory();
    const std::wstring mode = arguments[1];
    if (mode == L"admin-token" && count == 3)
        return vorna::platform::win::performAdminAction(
            vorna::platform::win::AdminAction::ReadServiceToken, arguments[2]);
    if (mode == L"admin-planet" && count == 3)
        return vorna::platform::win::performAdminAction(
            vorna::platform::win::AdminAction::InstallPlanet, arguments[2]);
    if (mode == L"args")
        return printArguments(count, arguments);
    if (mode == L"wait" && count == 3)
        return waitFor(arguments[2]);
    return 2;
}
