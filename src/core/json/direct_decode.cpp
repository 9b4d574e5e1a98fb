/*
 * Creates a thread's Workspace on its first call and returns it again afterwards.
 */
#include "core/json/direct_decode.h"

namespace vorna::direct_decode {

Workspace& workspace() {
    thread_local Workspace kept;
    return kept;
}

}  // namespace vorna::direct_decode
