#pragma once
// The members windows, one per network, made the first time a network's members are asked for
// and kept (hidden) when closed; each cycle's views go to the window of their network.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/members/members_feed.h"

class QWidget;

namespace vorna {

class MembersWindow;

class MembersWindows {
  public:
    // A window is first shown beside main (the main window), when there is one.
    explicit MembersWindows(MembersFeed& feed, const QWidget* main = nullptr);
    ~MembersWindows();
    MembersWindows(const MembersWindows&) = delete;
    MembersWindows& operator=(const MembersWindows&) = delete;

    // Shows the window of the network, bringing it to the front. GUI thread.
    MembersWindow& open(const std::string& networkId);
    // A refresh cycle's views: each goes to its network's window while that window is open
    // (MembersWindow::showView: the member rows and the traffic chart); the others are
    // dropped. GUI thread.
    void show(const std::vector<MembersView>& views);
    // The window of the network; null before it was first opened.
    MembersWindow* window(const std::string& networkId) const;

  private:
    MembersFeed& feed_;
    const QWidget* main_;
    std::map<std::string, std::unique_ptr<MembersWindow>> windows_;
};

}  // namespace vorna
