#pragma once
// The program's layout (core/layout/program_layout.h) changed for the life of an object and put
// back afterwards.
#include "core/layout/program_layout.h"

namespace vorna::test {

class ScopedProgramLayout {
  public:
    explicit ScopedProgramLayout(const ProgramLayout& layout) : old_(programLayout()) {
        setProgramLayout(layout);
    }
    ~ScopedProgramLayout() { setProgramLayout(old_); }
    ScopedProgramLayout(const ScopedProgramLayout&) = delete;
    ScopedProgramLayout& operator=(const ScopedProgramLayout&) = delete;

  private:
    ProgramLayout old_;
};

}  // namespace vorna::test
