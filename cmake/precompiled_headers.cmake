# Precompiled headers for the test programs: the large library headers that most of their
# files include (GoogleTest, Qt) are parsed once for the target instead of once for every file.
# Targets with the same compile flags share one precompiled header (REUSE_FROM); g++ says so
# when it cannot use one (-Winvalid-pch, an error in our builds).
option(VORNA_PRECOMPILE_HEADERS "Precompile the library headers most files include" ON)

set(vorna_std_headers <algorithm> <chrono> <expected> <filesystem> <functional> <map> <memory>
                      <mutex> <optional> <string> <string_view> <system_error> <thread> <vector>)
set(vorna_test_headers <gtest/gtest.h> <gmock/gmock.h>)
set(vorna_qt_headers <QApplication> <QCoreApplication> <QLabel> <QObject> <QPointer>
                     <QPushButton> <QString> <QStringList> <QVBoxLayout> <QWidget>)

# g++ 12 does not keep a header's own `#pragma GCC diagnostic` in a precompiled header, so the
# warnings a library header silences for its own code come back (never fewer warnings, only
# more). libstdc++'s char_traits.h turns three off for itself, and at -O3 g++ 12 reports the
# copy inside "literal" + std::string&& through them: they are off where a precompiled header
# is used, which is why only the test programs use one. The program's own libraries are
# compiled as without, every warning on.
function(vorna_pch_lost_pragmas target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-stringop-overflow -Wno-stringop-overread
                                             -Wno-array-bounds)
  endif()
endfunction()

# vorna_precompile_headers(<test target> <header>...)
function(vorna_precompile_headers target)
  if(VORNA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    vorna_pch_lost_pragmas(${target})
  endif()
endfunction()

# vorna_reuse_precompiled_headers(<test target> <target whose precompiled header it uses>)
function(vorna_reuse_precompiled_headers target from)
  if(VORNA_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
    vorna_pch_lost_pragmas(${target})
  endif()
endfunction()
