/*
 * Keeps one members window per network id. open makes it on first use, places it beside the main
 * window if there is one, and brings it forward; closing only hides it, so a later open finds the
 * same one. show passes each view to its network's window, if that exists and is visible.
 */
#include "app/windows/members_windows.h"

#include "app/windows/members_window.h"
#include "app/windows/window_placement.h"

namespace vorna {

MembersWindows::MembersWindows(MembersFeed& feed, const QWidget* main) : feed_(feed), main_(main) {}

MembersWindows::~MembersWindows() = default;

MembersWindow& MembersWindows::open(const std::string& networkId) {
    // operator[] adds an empty pointer for a new id, and the reference lets the code below fill
    // that same slot.
    std::unique_ptr<MembersWindow>& window = windows_[networkId];
    if (!window) {
        window = std::make_unique<MembersWindow>(networkId, feed_);
        // Left of the main window, with a gap, where the window system lets a program choose;
        // later the window stays where the user put it.
        if (main_ != nullptr) {
            const QSize size = window->size().expandedTo(window->minimumSizeHint());
            constexpr int gap = 15;
            placeContentAt(window.get(),
                           besideMainWindowPlace(main_->geometry(), size, size.width() + gap,
                                                 availableAreaFor(main_)));
        }
    }
    // For a hidden window this also starts the feed's watch, through MembersWindow::setVisible.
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
