#pragma once
// IP Helper's declarations (adapters, interface rows, the neighbour table) with what they need
// before them: winsock2, ws2tcpip and ws2ipdef (which brings MIB_IF_ROW2 in mingw's
// netioapi.h) before windows.h, iphlpapi last.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <ws2ipdef.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on
