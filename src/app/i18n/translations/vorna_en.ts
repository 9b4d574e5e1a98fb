<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CustomButton</name>
    <message>
        <source>状态: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>已保存, 未加入</source>
        <translation>Saved, not joined</translation>
    </message>
</context>
<context>
    <name>InfoWindow</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>检查升级</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>已更新,3s后重启!!!</source>
        <translation>Updated, restarting in 3 s!!!</translation>
    </message>
    <message>
        <source>已是最新版.</source>
        <translation>Already up to date.</translation>
    </message>
    <message>
        <source>已复制</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>planet未更新: 已取消授权.</source>
        <translation>Planet not updated: authorisation cancelled.</translation>
    </message>
    <message>
        <source>检查升级失败: %1</source>
        <translation>Update check failed: %1</translation>
    </message>
    <message>
        <source>诊断报告</source>
        <translation>Diagnostic report</translation>
    </message>
    <message>
        <source>保存诊断信息</source>
        <translation>Save diagnostics</translation>
    </message>
    <message>
        <source>诊断包 (%1)</source>
        <translation>Diagnostics bundle (%1)</translation>
    </message>
    <message>
        <source>诊断信息已保存: %1</source>
        <translation>Diagnostics saved: %1</translation>
    </message>
    <message>
        <source>保存诊断信息失败: %1</source>
        <translation>Could not save the diagnostics: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>网络ID</source>
        <translation>Network ID</translation>
    </message>
    <message>
        <source>加入网络</source>
        <translation>Join network</translation>
    </message>
    <message>
        <source>错误:确认网络id格式!!!</source>
        <translation>Error: check the network ID!!!</translation>
    </message>
    <message>
        <source>已提交网络:%1</source>
        <translation>Joining:%1</translation>
    </message>
    <message>
        <source>无法读取服务的访问令牌</source>
        <translation>Cannot read the service&apos;s access token</translation>
    </message>
    <message>
        <source>服务拒绝了访问令牌</source>
        <translation>The service refused the access token</translation>
    </message>
    <message>
        <source>获取访问权限</source>
        <translation>Get access</translation>
    </message>
    <message>
        <source>请在终端运行: %1</source>
        <translation>Run in a terminal: %1</translation>
    </message>
    <message>
        <source>已获取访问令牌</source>
        <translation>Access token received</translation>
    </message>
    <message>
        <source>授权已取消</source>
        <translation>Authorisation cancelled</translation>
    </message>
    <message>
        <source>未获得授权</source>
        <translation>Not authorised</translation>
    </message>
    <message>
        <source>获取访问令牌失败: %1</source>
        <translation>Could not get the access token: %1</translation>
    </message>
    <message>
        <source>复制网络ID</source>
        <translation>Copy network ID</translation>
    </message>
    <message>
        <source>复制 %1</source>
        <translation>Copy %1</translation>
    </message>
    <message>
        <source>已复制: %1</source>
        <translation>Copied: %1</translation>
    </message>
    <message>
        <source>未安装 ZeroTier One</source>
        <translation>ZeroTier One is not installed</translation>
    </message>
    <message>
        <source>ZeroTier One 服务未运行</source>
        <translation>The ZeroTier One service is not running</translation>
    </message>
    <message>
        <source>请先从 zerotier.com/download 安装</source>
        <translation>Install it from zerotier.com/download</translation>
    </message>
    <message>
        <source>点击下方按钮启动服务</source>
        <translation>The button below starts it</translation>
    </message>
    <message>
        <source>它不是系统服务: 请按安装方式启动它</source>
        <translation>Not a system service: start it as installed</translation>
    </message>
    <message>
        <source>16 位十六进制数字; 按 Enter 加入网络</source>
        <translation>16 hexadecimal digits; Enter joins the network</translation>
    </message>
    <message>
        <source>已加入的网络</source>
        <translation>Joined networks</translation>
    </message>
    <message>
        <source>已保存的网络</source>
        <translation>Saved networks</translation>
    </message>
    <message>
        <source>网络成员</source>
        <translation>Members</translation>
    </message>
</context>
<context>
    <name>MembersWindow</name>
    <message>
        <source>网络成员 - %1</source>
        <translation>Members - %1</translation>
    </message>
    <message>
        <source>本机最近与之交换过数据包的成员</source>
        <translation>Members this computer has exchanged packets with recently</translation>
    </message>
    <message>
        <source>还没有看到其他成员: 本机与某个成员交换过数据包后, 它才会出现在这里.</source>
        <translation>Nobody seen yet: a member shows here once this computer has exchanged packets with it.</translation>
    </message>
    <message>
        <source>无法读取网卡的邻居表: %1</source>
        <translation>Cannot read the adapter&apos;s neighbour table: %1</translation>
    </message>
    <message>
        <source>服务没有列出这个网络</source>
        <translation>The service does not list this network</translation>
    </message>
    <message>
        <source>节点</source>
        <translation>Node</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Addresses</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>延迟</source>
        <translation>Latency</translation>
    </message>
    <message>
        <source>最近收到</source>
        <translation>Last packet</translation>
    </message>
    <message>
        <source>本机</source>
        <translation>this computer</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>服务没有列出这个节点: 本机只记得它的地址</source>
        <translation>The service lists no such peer: this computer only remembers its address</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>%1 毫秒</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>刚刚</source>
        <translation>just now</translation>
    </message>
    <message>
        <source>%1 秒前</source>
        <translation>%1 s ago</translation>
    </message>
    <message>
        <source>%1 分钟前</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1 小时前</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>复制节点地址</source>
        <translation>Copy node address</translation>
    </message>
    <message>
        <source>发送 %1</source>
        <translation>Sent %1</translation>
    </message>
    <message>
        <source>接收 %1</source>
        <translation>Received %1</translation>
    </message>
    <message>
        <source>5 分钟前</source>
        <translation>5 min ago</translation>
    </message>
    <message>
        <source>现在</source>
        <translation>now</translation>
    </message>
    <message>
        <source>等待流量数据</source>
        <translation>Waiting for traffic samples</translation>
    </message>
</context>
<context>
    <name>NetworkControlWindow</name>
    <message>
        <source>离开</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Allow Managed Addresses</source>
        <translation>Allow Managed Addresses</translation>
    </message>
    <message>
        <source>Allow Assignment of Global IPs</source>
        <translation>Allow Assignment of Global IPs</translation>
    </message>
    <message>
        <source>Allow Default Router Override</source>
        <translation>Allow Default Router Override</translation>
    </message>
    <message>
        <source>Allow DNS Configuration</source>
        <translation>Allow DNS Configuration</translation>
    </message>
    <message>
        <source> 连接 </source>
        <translation> Join </translation>
    </message>
    <message>
        <source> 忘记 </source>
        <translation> Forget </translation>
    </message>
    <message>
        <source>网络</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>网口</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>网络 %1</source>
        <translation>Network %1</translation>
    </message>
</context>
<context>
    <name>NetworkState</name>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>正在获取配置</source>
        <translation>Requesting configuration</translation>
    </message>
    <message>
        <source>等待授权</source>
        <translation>Waiting for authorisation</translation>
    </message>
    <message>
        <source>网络不存在</source>
        <translation>Network not found</translation>
    </message>
    <message>
        <source>端口错误</source>
        <translation>Port error</translation>
    </message>
    <message>
        <source>客户端版本过旧</source>
        <translation>Client too old</translation>
    </message>
    <message>
        <source>需要登录认证</source>
        <translation>Login required</translation>
    </message>
</context>
<context>
    <name>ServiceButton</name>
    <message>
        <source>Server 状态未知 </source>
        <translation>Server state unknown </translation>
    </message>
    <message>
        <source>Service STOPPED 点击启动</source>
        <translation>Service STOPPED, click to start</translation>
    </message>
    <message>
        <source>Service RUNNING 点击停止</source>
        <translation>Service RUNNING, click to stop</translation>
    </message>
    <message>
        <source> Server[未知] </source>
        <translation> Server[unknown] </translation>
    </message>
    <message>
        <source>Service RUNNING 无法控制</source>
        <translation>Service RUNNING (unmanaged)</translation>
    </message>
</context>
<context>
    <name>Shell</name>
    <message>
        <source>Error加载失败:</source>
        <translation>Error, cannot load:</translation>
    </message>
    <message>
        <source>请确认One已正确安装!!!</source>
        <translation>Is ZeroTier One installed?!</translation>
    </message>
</context>
<context>
    <name>TrayMenu</name>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>托盘</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>开机启动</source>
        <translation>Start at login</translation>
    </message>
</context>
<context>
    <name>TrayStatus</name>
    <message>
        <source>ZeroTier One: 运行中</source>
        <translation>ZeroTier One: running</translation>
    </message>
    <message>
        <source>ZeroTier One: 已停止</source>
        <translation>ZeroTier One: stopped</translation>
    </message>
    <message>
        <source>ZeroTier One: 无法连接</source>
        <translation>ZeroTier One: unreachable</translation>
    </message>
    <message>
        <source>通知</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>服务已启动</source>
        <translation>The service has started</translation>
    </message>
    <message>
        <source>服务已停止</source>
        <translation>The service has stopped</translation>
    </message>
</context>
<context>
    <name>UiLanguage</name>
    <message>
        <source>中文</source>
        <comment>the language the texts are in, as its English name</comment>
        <translation>English</translation>
    </message>
</context>
</TS>
