#pragma once
// The rows of the members window: this computer first, then each member seen, as table cells.
// A refresh that brings the same rows in the same order changes only the cells that differ, so
// the view keeps its selection, its scroll position and its cost per cycle small; any other
// change resets the model and the window puts selection and scroll position back.
#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "core/members/members_view.h"

namespace vorna {

enum MembersColumn { ColumnNode, ColumnAddresses, ColumnPath, ColumnLatency, ColumnLastPacket };
inline constexpr int membersColumnCount = 5;

// One row as the service and the system gave it; its cells are made as the view asks for them,
// for the rows in sight only.
struct MemberRow {
    std::string key;  // the node address; empty for this computer's own row
    bool own = false;
    std::string node;
    std::vector<std::string> addresses;
    MemberPath path = MemberPath::NoPeer;
    std::string pathAddress;
    int64_t latency = -1;
    std::string version;
    std::optional<int64_t> secondsSinceLastPacket;  // as shownAge rounds it: what the cell says
    bool operator==(const MemberRow&) const = default;
};

// The rows a view shows: this computer's own (when its address is known), then the members in
// the view's order.
std::vector<MemberRow> memberRows(const MembersView& view);

// The text of a row's cell.
QString cellText(const MemberRow& row, int column);

// The age of a member's last packet as the list says it: under ten seconds is just now, then
// steps of ten seconds, of a minute, of an hour. A row changes (and is repainted) only when
// what it says does.
int64_t shownAge(int64_t seconds);

// "刚刚", "20 秒前", "3 分钟前", "2 小时前" (in the language of the texts); "-" for none.
QString sinceText(std::optional<int64_t> seconds);

class MembersModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the rows; true when the model was reset (the rows or their order changed).
    bool setRows(std::vector<MemberRow> rows);
    const std::vector<MemberRow>& rows() const { return rows_; }
    // The row of this key; -1 when there is none.
    int rowOf(const std::string& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<MemberRow> rows_;
};

}  // namespace vorna
