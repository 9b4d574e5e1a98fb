#pragma once
// The named pipe between the program and the copy of itself it starts with the administrator's
// rights (admin_helper.h). The program makes the pipe before it asks for the rights and is its
// only server: one instance, made first, open to the program's user and the administrators, no
// client from another machine. The helper finds it by its session and its parent, checks that
// the server is that parent, and connects for identification only, so the server can never act
// with the helper's rights. One message goes each way: the request, then the reply.
#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/win/handle.h"

namespace vorna::platform::win {

// One message: a kind letter and a body of bytes.
struct AdminMessage {
    char kind = 0;
    std::string body;
    bool operator==(const AdminMessage&) const = default;
};

// The message on the wire: the kind, the body's length in four bytes (least significant
// first), the body.
std::string framedMessage(const AdminMessage& message);

// The pipe's name for the server process serverId in session: "\\.\pipe\vorna-admin-<session>-
// <process id>".
std::wstring adminPipeName(DWORD session, DWORD serverId);

// The program's end.
class AdminChannelServer {
  public:
    // Makes this process's pipe; fails when it exists already (another exchange of this
    // process runs, or someone else took the name).
    static Result<AdminChannelServer> open();

    // With the helper process started: waits for it to connect, sends request and reads its
    // reply, of at most replyLimit body bytes. Fails when the helper ends without a whole reply
    // or patience runs out first. A client that the system names and that is not helper is
    // refused.
    Result<AdminMessage> exchange(HANDLE helper, const AdminMessage& request, size_t replyLimit,
                                  std::chrono::milliseconds patience);

  private:
    AdminChannelServer(Handle pipe, Handle event)
        : pipe_(std::move(pipe)), event_(std::move(event)) {}

    Handle pipe_;
    Handle event_;  // signalled when an overlapped step of the pipe ends
};

// The helper's end.
class AdminChannelClient {
  public:
    // Connects to the pipe of this process's parent, in this session, once the system says that
    // parent is the pipe's server.
    static Result<AdminChannelClient> connect();

    Result<AdminMessage> receive(size_t bodyLimit);
    // Sends message and waits until the server has read it all.
    Outcome send(const AdminMessage& message);

  private:
    explicit AdminChannelClient(Handle pipe) : pipe_(std::move(pipe)) {}

    Handle pipe_;
};

}  // namespace vorna::platform::win
