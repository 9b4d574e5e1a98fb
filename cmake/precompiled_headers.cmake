# Precompiled headers: the large library headers that most files of a target include
# (GoogleTest, Qt) are parsed once for the target instead of once for every file. Targets with
# the same compile flags share one precompiled header (REUSE_FROM); g++ says so when it cannot
# use one (-Winvalid-pch, an error in our builds).
option(VORNA_PRECOMPILE_HEADERS "Precompile the library headers most files include" ON)

set(vorna_std_headers <algorithm> <chrono> <expected> <filesystem> <functional> <map> <memory>
                      <mutex> <optional> <string> <string_view> <system_error> <thread> <vector>)
set(vorna_test_headers <gtest/gtest.h> <gmock/gmock.h>)
set(vorna_qt_headers <QApplication> <QCoreApplication> <QLabel> <QObject> <QPointer>
                     <QPushButton> <QString> <QStringList> <QVBoxLayout> <QWidget>)

# g++ 12 does not keep a header's own `#pragma GCC diagnostic` in a precompiled header, so the
# warnings a library header silences for its own code come back. Those that stop our builds
# are libstdc++'s: at -O3 g++ 12 reports the copy inside "literal" + std::string&&, in
# char_traits.h, which turns these three off for itself.
function(vorna_pch_warnings target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-array-bounds)
  endif()
endfunction()

# vorna_precompile_headers(<target> <header>...)
function(vorna_precompile_headers target)
  if(VORNA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    vorna_pch_warnings(${target})
  endif()
endfunction()

# vorna_reuse_precompiled_headers(<target> <target whose precompiled header it uses>)
function(vorna_reuse_precompiled_headers target from)
  if(VORNA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
    vorna_pch_warnings(${target})
  endif()
endfunction()
