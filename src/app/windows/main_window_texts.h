#pragma once
// The main window's texts beyond its first ones, in one place for translation: the line above
// the service button, its notices and the connected list's copy menu. The tray shows the
// access texts too.
#include <QCoreApplication>
#include <QString>

#include "core/service/service_state.h"
#include "core/service/service_summary.h"

namespace vorna::texts {

inline QString accessProblem(AccessProblem problem) {
    switch (problem) {
        case AccessProblem::TokenUnreadable:
            return QCoreApplication::translate("MainWindow", "无法读取服务的访问令牌");
        case AccessProblem::TokenRefused:
            return QCoreApplication::translate("MainWindow", "服务拒绝了访问令牌");
        case AccessProblem::None:
            break;
    }
    return {};
}
inline QString serviceProblem(ServiceProblem problem) {
    switch (problem) {
        case ServiceProblem::NotInstalled:
            return QCoreApplication::translate("MainWindow", "未安装 ZeroTier One");
        case ServiceProblem::Stopped:
        case ServiceProblem::StoppedUnmanaged:
            return QCoreApplication::translate("MainWindow", "ZeroTier One 服务未运行");
        case ServiceProblem::None:
            break;
    }
    return {};
}
// What the user does about it, in a few words.
inline QString serviceNextStep(ServiceProblem problem) {
    switch (problem) {
        case ServiceProblem::NotInstalled:
            return QCoreApplication::translate("MainWindow", "请先从 zerotier.com/download 安装");
        case ServiceProblem::Stopped:
            return QCoreApplication::translate("MainWindow", "点击下方按钮启动服务");
        case ServiceProblem::StoppedUnmanaged:
            return QCoreApplication::translate("MainWindow", "它不是系统服务: 请按安装方式启动它");
        case ServiceProblem::None:
            break;
    }
    return {};
}
inline QString accessButton() {
    return QCoreApplication::translate("MainWindow", "获取访问权限");
}
// Where the rights cannot be asked for from here; %1 is the command.
inline QString accessByHand() {
    return QCoreApplication::translate("MainWindow", "请在终端运行: %1");
}
inline QString accessGranted() {
    return QCoreApplication::translate("MainWindow", "已获取访问令牌");
}
inline QString accessCancelled() {
    return QCoreApplication::translate("MainWindow", "授权已取消");
}
inline QString accessRefused() {
    return QCoreApplication::translate("MainWindow", "未获得授权");
}
// %1 is the reason in the system's words.
inline QString accessFailed() {
    return QCoreApplication::translate("MainWindow", "获取访问令牌失败: %1");
}
// Opens the members window of the network.
inline QString networkMembers() {
    return QCoreApplication::translate("MainWindow", "网络成员");
}
inline QString copyNetworkId() {
    return QCoreApplication::translate("MainWindow", "复制网络ID");
}
// %1 is an assigned address.
inline QString copyAddress() {
    return QCoreApplication::translate("MainWindow", "复制 %1");
}
// %1 is what went to the clipboard.
inline QString copied() {
    return QCoreApplication::translate("MainWindow", "已复制: %1");
}

}  // namespace vorna::texts
