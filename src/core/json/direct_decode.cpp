#include "core/json/direct_decode.h"

namespace vorna::direct_decode {

ReusePool<Workspace>::Lease workspace() {
    return ReusePool<Workspace>::shared().borrow();
}

}  // namespace vorna::direct_decode
