/*
 * Turns a MembersView into table rows and feeds them to a Qt table view. memberRows flattens the
 * view into MemberRow values, setRows compares them with the stored ones and tells the view what
 * changed, and data and headerData make the texts when asked. Packet ages are rounded before they
 * are stored, so comparing two rows also tells whether the age cell would read differently.
 */
#include "app/windows/members_model.h"

#include <QFont>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "app/windows/members_texts.h"

namespace vorna {

namespace {

QString joined(const std::vector<std::string>& texts) {
    QString out;
    for (const std::string& text : texts) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += QString::fromStdString(text);
    }
    return out;
}

QString pathText(const MemberRow& row) {
    // The own row keeps the default path NoPeer, so without this test it would read as unknown.
    if (row.own)
        return texts::thisComputer();
    switch (row.path) {
        case MemberPath::Direct:
            return "DIRECT " + QString::fromStdString(row.pathAddress);
        case MemberPath::Relay:
            return "RELAY";
        case MemberPath::NoPeer:
            break;
    }
    return texts::pathUnknown();
}

// The first and last column whose text or tool tip differs between two forms of one row;
// first > last when none does.
std::pair<int, int> changedColumns(const MemberRow& before, const MemberRow& after) {
    // The entries must stand in MembersColumn order, since the index is the column number. The
    // path entry also covers version, which shows only in that cell's tool tip, and own, which
    // replaces the path text.
    const bool differs[membersColumnCount] = {
        before.node != after.node,
        before.addresses != after.addresses,
        before.path != after.path || before.pathAddress != after.pathAddress ||
            before.version != after.version || before.own != after.own,
        before.latency != after.latency,
        before.secondsSinceLastPacket != after.secondsSinceLastPacket,
    };
    // Starting past both ends leaves first > last (5 and -1) when nothing differs. With node and
    // latency changed the result is {0, 3}, which takes in the unchanged columns between.
    int first = membersColumnCount;
    int last = -1;
    for (int column = 0; column < membersColumnCount; ++column) {
        if (differs[column]) {
            first = std::min(first, column);
            last = column;
        }
    }
    return {first, last};
}

}  // namespace

// Integer division drops the remainder: 47 becomes 40, 3599 becomes 3540 and 7300 becomes 7200. A
// negative age gives 0.
int64_t shownAge(int64_t seconds) {
    if (seconds < 10)
        return 0;
    if (seconds < 60)
        return seconds / 10 * 10;
    if (seconds < 3600)
        return seconds / 60 * 60;
    return seconds / 3600 * 3600;
}

// The limits and steps must match shownAge: the model stores 40 for an age of 47, and both give
// the same text here.
QString sinceText(std::optional<int64_t> seconds) {
    if (!seconds)
        return "-";
    if (*seconds < 10)
        return texts::justNow();
    if (*seconds < 60)
        return texts::secondsAgo().arg(*seconds / 10 * 10);
    if (*seconds < 3600)
        return texts::minutesAgo().arg(*seconds / 60);
    return texts::hoursAgo().arg(*seconds / 3600);
}

std::vector<MemberRow> memberRows(const MembersView& view) {
    std::vector<MemberRow> rows;
    rows.reserve(view.members.size() + 1);
    if (!view.ownNode.empty()) {
        MemberRow own;
        // The key stays empty, which tells this row from the members; cellText leaves its latency
        // and last-packet cells blank.
        own.own = true;
        own.node = view.ownNode;
        own.addresses = view.ownAddresses;
        rows.push_back(std::move(own));
    }
    for (const NetworkMember& member : view.members) {
        MemberRow row;
        row.key = member.node;
        row.node = member.node;
        row.addresses = member.addresses;
        row.path = member.path;
        row.pathAddress = member.pathAddress;
        row.latency = member.latency;
        row.version = member.version;
        // Milliseconds become whole seconds before rounding: 47900 gives 47, stored as 40. Without
        // a value the field stays empty and the cell shows "-".
        if (member.sinceLastPacket)
            row.secondsSinceLastPacket = shownAge(*member.sinceLastPacket / 1000);
        rows.push_back(std::move(row));
    }
    return rows;
}

QString cellText(const MemberRow& row, int column) {
    switch (column) {
        case ColumnNode:
            return QString::fromStdString(row.node);
        case ColumnAddresses:
            return joined(row.addresses);
        case ColumnPath:
            return pathText(row);
        case ColumnLatency:
            if (row.own)
                return {};
            // A negative latency, the default, shows as "-"; 0 is a real value and shows as a
            // number.
            return row.latency >= 0 ? texts::latencyMs().arg(row.latency) : QString("-");
        case ColumnLastPacket:
            return row.own ? QString() : sinceText(row.secondsSinceLastPacket);
        default:
            return {};
    }
}

bool MembersModel::setRows(std::vector<MemberRow> rows) {
    bool sameKeys = rows.size() == rows_.size();
    // rows_[i] stays in range because sameKeys starts out false when the sizes differ.
    for (size_t i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].key == rows_[i].key && rows[i].own == rows_[i].own;
    if (!sameKeys) {
        // Qt needs the rows replaced between these two calls. The view loses its selection on a
        // reset, so the caller is told with true.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return true;
    }
    // The same rows: tell the view of the cells that changed and of nothing else, so that a
    // cycle repaints the last-packet cells that moved on rather than every row in sight.
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto [first, last] = changedColumns(rows_[i], rows[i]);
        if (first > last)
            continue;
        // Stored before the signal, as the view may call data() while handling it.
        rows_[i] = std::move(rows[i]);
        const int row = static_cast<int>(i);
        emit dataChanged(index(row, first), index(row, last));
    }
    return false;
}

// An empty key finds the own row, so a selection on it can be restored after a reset too.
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
            return cellText(row, index.column());
        case Qt::ToolTipRole:
            // The own row is left out because its default NoPeer would bring up the missing-peer
            // explanation.
            if (index.column() == ColumnPath && !row.own) {
                return row.path == MemberPath::NoPeer
                           ? texts::noPeerExplained()
                           : texts::peerVersion().arg(QString::fromStdString(row.version));
            }
            if (index.column() == ColumnAddresses && row.addresses.size() > 1) {
                QStringList lines;
                for (const std::string& address : row.addresses)
                    lines << QString::fromStdString(address);
                return lines.join('\n');
            }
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
