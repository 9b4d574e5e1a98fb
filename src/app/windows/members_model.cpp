#include "app/windows/members_model.h"

#include <QFont>

#include "app/windows/members_texts.h"

namespace vorna {

namespace {

QString pathText(const NetworkMember& member) {
    switch (member.path) {
        case MemberPath::Direct:
            return "DIRECT " + QString::fromStdString(member.pathAddress);
        case MemberPath::Relay:
            return "RELAY";
        case MemberPath::NoPeer:
            break;
    }
    return texts::pathUnknown();
}

QStringList addressList(const std::vector<std::string>& addresses) {
    QStringList list;
    for (const std::string& address : addresses)
        list << QString::fromStdString(address);
    return list;
}

}  // namespace

QString sinceText(std::optional<int64_t> milliseconds) {
    if (!milliseconds)
        return "-";
    const int64_t seconds = *milliseconds / 1000;
    if (seconds < 1)
        return texts::justNow();
    if (seconds < 60)
        return texts::secondsAgo().arg(seconds);
    if (seconds < 3600)
        return texts::minutesAgo().arg(seconds / 60);
    return texts::hoursAgo().arg(seconds / 3600);
}

std::vector<MemberRow> memberRows(const MembersView& view) {
    std::vector<MemberRow> rows;
    rows.reserve(view.members.size() + 1);
    if (!view.ownNode.empty()) {
        MemberRow own;
        own.own = true;
        own.node = QString::fromStdString(view.ownNode);
        own.addresses = addressList(view.ownAddresses);
        own.cells = {own.node, own.addresses.join(", "), texts::thisComputer(), {}, {}};
        rows.push_back(std::move(own));
    }
    for (const NetworkMember& member : view.members) {
        MemberRow row;
        row.key = member.node;
        row.node = QString::fromStdString(member.node);
        row.addresses = addressList(member.addresses);
        row.cells = {row.node, row.addresses.join(", "), pathText(member),
                     member.latency >= 0 ? texts::latencyMs().arg(member.latency) : QString("-"),
                     sinceText(member.sinceLastPacket)};
        row.toolTip = member.path == MemberPath::NoPeer
                          ? texts::noPeerExplained()
                          : texts::peerVersion().arg(QString::fromStdString(member.version));
        rows.push_back(std::move(row));
    }
    return rows;
}

bool MembersModel::setRows(std::vector<MemberRow> rows) {
    bool sameKeys = rows.size() == rows_.size();
    for (size_t i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].key == rows_[i].key && rows[i].own == rows_[i].own;
    if (!sameKeys) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return true;
    }
    // The same rows: tell the view of each changed run of rows, and of nothing else.
    int first = -1;
    for (size_t i = 0; i <= rows.size(); ++i) {
        const bool changed = i < rows.size() && !(rows[i] == rows_[i]);
        if (changed) {
            rows_[i] = std::move(rows[i]);
            if (first < 0)
                first = static_cast<int>(i);
        } else if (first >= 0) {
            emit dataChanged(index(first, 0),
                             index(static_cast<int>(i) - 1, membersColumnCount - 1));
            first = -1;
        }
    }
    return false;
}

int MembersModel::rowOf(const std::string& key) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].key == key)
            return static_cast<int>(i);
    }
    return -1;
}

int MembersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MembersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : membersColumnCount;
}

QVariant MembersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const MemberRow& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.cells[static_cast<size_t>(index.column())];
        case Qt::ToolTipRole:
            if (index.column() == ColumnPath && !row.toolTip.isEmpty())
                return row.toolTip;
            if (index.column() == ColumnAddresses && row.addresses.size() > 1)
                return row.addresses.join('\n');
            return {};
        case Qt::FontRole:
            if (row.own) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
    }
}

QVariant MembersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
        case ColumnNode:
            return texts::columnNode();
        case ColumnAddresses:
            return texts::columnAddresses();
        case ColumnPath:
            return texts::columnPath();
        case ColumnLatency:
            return texts::columnLatency();
        case ColumnLastPacket:
            return texts::columnLastPacket();
        default:
            return {};
    }
}

}  // namespace vorna
