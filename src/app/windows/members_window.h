#pragma once
// The members window of one network: this computer's own addresses, then one row per member
// this computer has exchanged packets with recently (node address, addresses, direct or
// relayed with the path, latency, last packet), and a chart of the adapter's traffic. It reads
// nothing while closed: opening it makes the refresh cycles collect its network's members.
#include <QWidget>
#include <string>

#include "app/threads/gui_handoff.h"
#include "core/members/members_feed.h"

class QLabel;
class QTableView;

namespace vorna {

class MembersModel;
class TrafficChart;

class MembersWindow : public QWidget {
    Q_OBJECT
  public:
    MembersWindow(std::string networkId, MembersFeed& feed, QWidget* parent = nullptr);
    ~MembersWindow() override;

    const std::string& networkId() const { return networkId_; }

    // A refresh cycle's view of this window's network (a view of another one is ignored): the
    // title with the network's name, the line above the table (the network is not listed, the
    // neighbour table cannot be read, or nobody was seen yet; hidden otherwise), the rows
    // (members_model.h: only changed cells repaint; a reset keeps the selected member and the
    // scroll position) and the traffic chart. GUI thread.
    void showView(const MembersView& view);

    // Opening asks the feed for the network's members at once and from then on each cycle;
    // closing (or hiding) stops that.
    void setVisible(bool visible) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void offerCopies(const QPoint& at);

    std::string networkId_;
    MembersFeed& feed_;
    bool watching_ = false;
    QLabel* status_ = nullptr;
    QTableView* table_ = nullptr;
    MembersModel* model_ = nullptr;
    TrafficChart* chart_ = nullptr;
    Workers workers_;  // waited for before the QWidget base deletes the widgets
};

}  // namespace vorna
