#include "app/windows/members_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "app/windows/main_window_texts.h"
#include "app/windows/members_model.h"
#include "app/windows/members_texts.h"
#include "app/windows/notices.h"
#include "app/windows/traffic_chart.h"

namespace vorna {

namespace {

void copyToClipboard(QWidget* from, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    showPupWin(from->window(), texts::copied().arg(text), Importance::Standard);
}

// What the line above the list says, when it says anything: why the list is empty.
QString statusOf(const MembersView& view) {
    if (!view.listed)
        return texts::networkNotListed();
    if (view.neighbourError)
        return texts::neighboursUnreadable().arg(QString::fromStdString(view.neighbourError->text));
    if (view.members.empty())
        return texts::nobodySeenYet();
    return {};
}

}  // namespace

MembersWindow::MembersWindow(std::string networkId, MembersFeed& feed, QWidget* parent)
    : QWidget(parent), networkId_(std::move(networkId)), feed_(feed) {
    setObjectName("membersWindow");
    setWindowTitle(texts::membersTitle().arg(QString::fromStdString(networkId_)));

    auto* explained = new QLabel(texts::membersExplained());
    explained->setObjectName("membersExplained");
    explained->setWordWrap(true);

    status_ = new QLabel;
    status_->setObjectName("membersStatus");
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    status_->hide();

    model_ = new MembersModel(this);
    table_ = new QTableView;
    table_->setObjectName("membersTable");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one line each, of a fixed height: the view lays out only what is in sight.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Wide enough for a member with an IPv4 and an RFC 4193 address; more show in the tool tip.
    const QFontMetrics metrics = fontMetrics();
    const int columns[] = {
        metrics.horizontalAdvance("0000000000"),
        metrics.horizontalAdvance("10.147.17.250, fd5f:8f9:c7b2:5466:a999:935e:edc0:ffee"),
        metrics.horizontalAdvance("DIRECT 203.0.113.250/41641"),
        metrics.horizontalAdvance("10000 ms"),
    };
    constexpr int cellPadding = 16;
    int widths = 0;
    for (int column = 0; column < static_cast<int>(std::size(columns)); ++column) {
        table_->setColumnWidth(column, columns[column] + cellPadding);
        widths += columns[column] + cellPadding;
    }
    // The last column stretches, never below the header's default section size.
    const int lastColumn =
        std::max({metrics.horizontalAdvance(texts::columnLastPacket()) + cellPadding,
                  metrics.horizontalAdvance(texts::minutesAgo().arg(59)) + cellPadding,
                  table_->horizontalHeader()->defaultSectionSize()});
    // The window as wide as the columns, its margins, the table's frame and a scroll bar.
    resize(widths + lastColumn + 2 * style()->pixelMetric(QStyle::PM_LayoutLeftMargin) +
               2 * table_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24,
           540);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table_, &QWidget::customContextMenuRequested, this, &MembersWindow::offerCopies);

    chart_ = new TrafficChart;
    chart_->setObjectName("trafficChart");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explained);
    layout->addWidget(status_);
    layout->addWidget(table_, 1);
    layout->addWidget(chart_);
}

MembersWindow::~MembersWindow() {
    if (watching_)
        feed_.unwatch(networkId_);
}

void MembersWindow::showView(const MembersView& view) {
    if (view.networkId != networkId_)
        return;
    const QString name =
        QString::fromStdString(view.networkName.empty() ? networkId_ : view.networkName);
    const QString title = texts::membersTitle().arg(name);
    if (windowTitle() != title)
        setWindowTitle(title);
    const QString status = statusOf(view);
    if (status_->text() != status)
        status_->setText(status);
    status_->setVisible(!status.isEmpty());

    // A change of the rows themselves resets the model: the selected member and the place in
    // the list are put back.
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const std::string selectedKey =
        selected.isEmpty() ? std::string()
                           : model_->rows()[static_cast<size_t>(selected.front().row())].key;
    const bool anySelected = !selected.isEmpty();
    const int scrolled = table_->verticalScrollBar()->value();
    if (model_->setRows(memberRows(view))) {
        const int row = anySelected ? model_->rowOf(selectedKey) : -1;
        if (row >= 0)
            table_->selectRow(row);
        table_->verticalScrollBar()->setValue(scrolled);
    }
    chart_->setRates(view.traffic, TrafficClock::now());
}

void MembersWindow::setVisible(bool visible) {
    const bool opening = visible && !isVisible();
    const bool closing = !visible && isVisible();
    if (opening && !watching_) {
        feed_.watch(networkId_);
        watching_ = true;
        // The first view now rather than at the next cycle; the neighbour table is read off the
        // GUI thread.
        workers_.run([feed = &feed_, id = networkId_] { return feed->current(id); }, this,
                     [this](const MembersView& view) {
                         if (watching_)
                             showView(view);
                     });
    }
    QWidget::setVisible(visible);
    if (closing && watching_) {
        feed_.unwatch(networkId_);
        watching_ = false;
    }
}

void MembersWindow::closeEvent(QCloseEvent* event) {
    // Closing only hides it, as every window of the program; it opens again as it was.
    hide();
    event->ignore();
}

void MembersWindow::offerCopies(const QPoint& at) {
    const QModelIndex index = table_->indexAt(at);
    if (!index.isValid())
        return;
    const MemberRow row = model_->rows()[static_cast<size_t>(index.row())];
    auto* menu = new QMenu(this);
    menu->setObjectName("membersMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(texts::copyNodeAddress()), &QAction::triggered, this,
            [this, node = QString::fromStdString(row.node)] { copyToClipboard(this, node); });
    for (const std::string& text : row.addresses) {
        const QString address = QString::fromStdString(text);
        connect(menu->addAction(texts::copyAddress().arg(address)), &QAction::triggered, this,
                [this, address] { copyToClipboard(this, address); });
    }
    menu->popup(table_->viewport()->mapToGlobal(at));
}

}  // namespace vorna
