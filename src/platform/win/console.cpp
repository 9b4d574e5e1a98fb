// The starter's console for a GUI program's standard output and error.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace vorna::platform {

namespace {
bool handedOver(DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

void useStarterConsole() {
    const bool output = handedOver(STD_OUTPUT_HANDLE);
    const bool errors = handedOver(STD_ERROR_HANDLE);
    if (output && errors)
        return;
    // Started from the Start menu or Explorer: no console to attach to, and nothing to print
    // to; the C library then drops what is written.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output && std::freopen("CONOUT$", "w", stdout) == nullptr)
        return;
    if (!errors)
        std::freopen("CONOUT$", "w", stderr);
}

}  // namespace vorna::platform
