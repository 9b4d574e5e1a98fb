#include "app/windows/members_windows.h"

#include "app/windows/members_window.h"

namespace vorna {

MembersWindows::MembersWindows(MembersFeed& feed) : feed_(feed) {}

MembersWindows::~MembersWindows() = default;

MembersWindow& MembersWindows::open(const std::string& networkId) {
    std::unique_ptr<MembersWindow>& window = windows_[networkId];
    if (!window)
        window = std::make_unique<MembersWindow>(networkId, feed_);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

void MembersWindows::show(const std::vector<MembersView>& views) {
    for (const MembersView& view : views) {
        if (MembersWindow* shown = window(view.networkId); shown != nullptr && shown->isVisible())
            shown->showView(view);
    }
}

MembersWindow* MembersWindows::window(const std::string& networkId) const {
    const auto found = windows_.find(networkId);
    return found == windows_.end() ? nullptr : found->second.get();
}

}  // namespace vorna
