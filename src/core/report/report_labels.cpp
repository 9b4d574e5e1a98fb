// The report's labels in its two languages.
#include "core/report/reports.h"

namespace vorna {

namespace {

constexpr ReportLabels kChinese{
    "网卡名称: ",
    "网络编号: ",
    "私有地址: ",
    "硬件地址: ",
    "网络类型: ",
    "网络状态: ",
    "发送数据: ",
    "接收数据: ",
    "-------- 节点连接信息 --------",
    " <节点id>   <版本>   <角色>   <延迟> <连接类型> <最近发送> <最近接收>    <地址/端口>",
    "-------- 本地信息 --------",
    "本地编号: ",
    "默认端口: ",
    "备用端口: ",
    "在线状态: ",
};

// Each label as wide as the Chinese one (a Han character counts two columns), and each column
// heading of the peer table starting where the Chinese heading does, so both reports line up
// alike.
constexpr ReportLabels kEnglish{
    "Adapter : ",
    "Network : ",
    "Address : ",
    "MAC     : ",
    "Type    : ",
    "Status  : ",
    "Sent    : ",
    "Received: ",
    "-------- Peer connections --------",
    " <node id>  <ver>    <role>   <ms>   <path>     <last tx>  <last rx>     <address/port>",
    "-------- Local node --------",
    "Node ID : ",
    "Port    : ",
    "Alt port: ",
    "Online  : ",
};

}  // namespace

const ReportLabels& reportLabels(ReportLanguage language) {
    return language == ReportLanguage::English ? kEnglish : kChinese;
}

}  // namespace vorna
