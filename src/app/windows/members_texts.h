#pragma once
// The members window's texts, in one place for translation.
#include <QCoreApplication>
#include <QString>

namespace vorna::texts {

// %1 is the network's name, or its id when it has none.
inline QString membersTitle() {
    return QCoreApplication::translate("MembersWindow", "网络成员 - %1");
}
// What the list is, so that nobody reads it as who is logged into this computer.
inline QString membersExplained() {
    return QCoreApplication::translate("MembersWindow", "本机最近与之交换过数据包的成员");
}
inline QString nobodySeenYet() {
    return QCoreApplication::translate(
        "MembersWindow", "还没有看到其他成员: 本机与某个成员交换过数据包后, 它才会出现在这里.");
}
// %1 is the reason in the system's words.
inline QString neighboursUnreadable() {
    return QCoreApplication::translate("MembersWindow", "无法读取网卡的邻居表: %1");
}
inline QString networkNotListed() {
    return QCoreApplication::translate("MembersWindow", "服务没有列出这个网络");
}
inline QString columnNode() {
    return QCoreApplication::translate("MembersWindow", "节点");
}
inline QString columnAddresses() {
    return QCoreApplication::translate("MembersWindow", "地址");
}
inline QString columnPath() {
    return QCoreApplication::translate("MembersWindow", "连接");
}
inline QString columnLatency() {
    return QCoreApplication::translate("MembersWindow", "延迟");
}
inline QString columnLastPacket() {
    return QCoreApplication::translate("MembersWindow", "最近收到");
}
// The path cell of this computer's own row.
inline QString thisComputer() {
    return QCoreApplication::translate("MembersWindow", "本机");
}
// The path cell of a member the service lists no peer for.
inline QString pathUnknown() {
    return QCoreApplication::translate("MembersWindow", "未知");
}
inline QString noPeerExplained() {
    return QCoreApplication::translate("MembersWindow", "服务没有列出这个节点: 本机只记得它的地址");
}
// %1 is the peer's version.
inline QString peerVersion() {
    return QCoreApplication::translate("MembersWindow", "版本 %1");
}
// %1 is a number of milliseconds.
inline QString latencyMs() {
    return QCoreApplication::translate("MembersWindow", "%1 毫秒");
}
inline QString justNow() {
    return QCoreApplication::translate("MembersWindow", "刚刚");
}
inline QString secondsAgo() {
    return QCoreApplication::translate("MembersWindow", "%1 秒前");
}
inline QString minutesAgo() {
    return QCoreApplication::translate("MembersWindow", "%1 分钟前");
}
inline QString hoursAgo() {
    return QCoreApplication::translate("MembersWindow", "%1 小时前");
}
inline QString copyNodeAddress() {
    return QCoreApplication::translate("MembersWindow", "复制节点地址");
}
// The chart's legend; %1 is the latest rate.
inline QString sentRate() {
    return QCoreApplication::translate("MembersWindow", "发送 %1");
}
inline QString receivedRate() {
    return QCoreApplication::translate("MembersWindow", "接收 %1");
}
inline QString fiveMinutesAgo() {
    return QCoreApplication::translate("MembersWindow", "5 分钟前");
}
inline QString now() {
    return QCoreApplication::translate("MembersWindow", "现在");
}
inline QString waitingForTraffic() {
    return QCoreApplication::translate("MembersWindow", "等待流量数据");
}

}  // namespace vorna::texts
