#include "platform/win/admin_channel.h"

#include <sddl.h>
#include <tlhelp32.h>

#include "platform/win/handle_io.h"
#include "platform/win/text_conversion.h"

namespace vorna::platform::win {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeaderSize = 5;
constexpr DWORD kPipeBuffer = 64 * 1024;

struct Header {
    char kind;
    uint32_t length;
};

Header headerOf(std::string_view bytes) {
    uint32_t length = 0;
    for (size_t i = 4; i >= 1; --i)
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    return {bytes[0], length};
}

Outcome checkedLength(const Header& header, size_t limit) {
    if (header.length > limit) {
        return fail("a message of " + std::to_string(header.length) + " bytes, more than " +
                    std::to_string(limit));
    }
    return {};
}

DWORD millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
}

Result<std::wstring> currentUserSid() {
    Handle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return fail("OpenProcessToken: " + systemErrorText(::GetLastError()));
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return fail("GetTokenInformation: " + systemErrorText(::GetLastError()));
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return fail("ConvertSidToStringSidW: " + systemErrorText(::GetLastError()));
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

Result<DWORD> sessionOf(DWORD process) {
    DWORD session = 0;
    if (!::ProcessIdToSessionId(process, &session))
        return fail("ProcessIdToSessionId: " + systemErrorText(::GetLastError()));
    return session;
}

// The process that started this one; for a program started through the consent prompt, the
// one that asked for it.
Result<DWORD> parentProcessId() {
    Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return fail("CreateToolhelp32Snapshot: " + systemErrorText(::GetLastError()));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = ::GetCurrentProcessId();
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
         more = ::Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == self)
            return entry.th32ParentProcessID;
    }
    return fail("this process is missing from the process list");
}

// One overlapped call on the server's pipe, waited for while the helper runs. Once the helper
// has ended, a read or write still completes from what the pipe holds (its end is closed, so
// that is soon); a connection no longer can.
class OverlappedSteps {
  public:
    OverlappedSteps(HANDLE pipe, HANDLE event, HANDLE helper, Clock::time_point deadline)
        : pipe_(pipe), event_(event), helper_(helper), deadline_(deadline) {}

    Outcome connect() {
        OVERLAPPED overlapped = fresh();
        if (::ConnectNamedPipe(pipe_, &overlapped))
            return {};
        const DWORD code = ::GetLastError();
        // Connected between the pipe's making and this call; or connected and gone again, which
        // leaves its data to read.
        if (code == ERROR_PIPE_CONNECTED || code == ERROR_NO_DATA)
            return {};
        if (code != ERROR_IO_PENDING)
            return fail("ConnectNamedPipe: " + systemErrorText(code));
        auto done = wait(overlapped, false, "connect");
        if (!done)
            return std::unexpected(done.error());
        return {};
    }

    Outcome writeAll(std::string_view data) {
        std::string bytes(data);
        return transfer(bytes.data(), bytes.size(), true);
    }

    Result<std::string> readExactly(size_t size) {
        std::string data(size, '\0');
        if (auto read = transfer(data.data(), size, false); !read)
            return std::unexpected(read.error());
        return data;
    }

  private:
    // Moves size bytes between data and the pipe, in pieces the pipe takes.
    Outcome transfer(char* data, size_t size, bool writing) {
        const char* what = writing ? "write to the helper" : "read from the helper";
        const auto ended = [what] {
            return fail(std::string(what) + ": the helper ended before its whole reply");
        };
        for (size_t done = 0; done < size;) {
            OVERLAPPED overlapped = fresh();
            const DWORD piece = static_cast<DWORD>(std::min<size_t>(size - done, kPipeBuffer));
            DWORD moved = 0;
            const BOOL finished = writing
                                      ? ::WriteFile(pipe_, data + done, piece, &moved, &overlapped)
                                      : ::ReadFile(pipe_, data + done, piece, &moved, &overlapped);
            if (!finished) {
                const DWORD code = ::GetLastError();
                if (code == ERROR_BROKEN_PIPE)
                    return ended();
                if (code != ERROR_IO_PENDING)
                    return fail(std::string(what) + ": " + systemErrorText(code));
                auto waited = wait(overlapped, true, what);
                if (!waited)
                    return std::unexpected(waited.error());
                moved = *waited;
            } else if (!::GetOverlappedResult(pipe_, &overlapped, &moved, FALSE)) {
                return fail(std::string(what) + ": " + systemErrorText(::GetLastError()));
            }
            if (moved == 0)
                return ended();
            done += moved;
        }
        return {};
    }

    OVERLAPPED fresh() {
        ::ResetEvent(event_);
        OVERLAPPED overlapped{};
        overlapped.hEvent = event_;
        return overlapped;
    }

    // The pending call's byte count. The call is never left pending on the way out: the
    // OVERLAPPED lives on the caller's stack.
    Result<DWORD> wait(OVERLAPPED& overlapped, bool completesAfterEnd, const char* what) {
        for (;;) {
            const HANDLE waits[2] = {event_, helper_};
            const DWORD count = helperEnded_ ? 1 : 2;
            const DWORD waited =
                ::WaitForMultipleObjects(count, waits, FALSE, millisecondsUntil(deadline_));
            if (waited == WAIT_OBJECT_0) {
                DWORD bytes = 0;
                if (::GetOverlappedResult(pipe_, &overlapped, &bytes, FALSE))
                    return bytes;
                const DWORD code = ::GetLastError();
                if (code == ERROR_BROKEN_PIPE)
                    return fail(std::string(what) + ": the helper ended before its whole reply");
                return fail(std::string(what) + ": " + systemErrorText(code));
            }
            if (waited == WAIT_OBJECT_0 + 1 && !helperEnded_) {
                helperEnded_ = true;
                if (completesAfterEnd)
                    continue;
                cancel(overlapped);
                return fail(std::string(what) + ": the helper ended" + exitCodeText());
            }
            cancel(overlapped);
            if (waited == WAIT_TIMEOUT)
                return fail(std::string(what) + ": the helper did not answer in time");
            return fail(std::string(what) +
                        ": WaitForMultipleObjects: " + systemErrorText(::GetLastError()));
        }
    }

    void cancel(OVERLAPPED& overlapped) {
        ::CancelIoEx(pipe_, &overlapped);
        DWORD ignored = 0;
        ::GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
    }

    std::string exitCodeText() const {
        DWORD code = 0;
        if (!::GetExitCodeProcess(helper_, &code))
            return {};
        return " with exit code " + std::to_string(code);
    }

    HANDLE pipe_;
    HANDLE event_;
    HANDLE helper_;
    Clock::time_point deadline_;
    bool helperEnded_ = false;
};

}  // namespace

std::string framedMessage(const AdminMessage& message) {
    std::string framed(kHeaderSize, '\0');
    framed[0] = message.kind;
    const auto length = static_cast<uint32_t>(message.body.size());
    for (size_t i = 1; i <= 4; ++i)
        framed[i] = static_cast<char>((length >> (8 * (i - 1))) & 0xff);
    return framed + message.body;
}

std::wstring adminPipeName(DWORD session, DWORD serverId) {
    return L"\\\\.\\pipe\\vorna-admin-" + std::to_wstring(session) + L"-" +
           std::to_wstring(serverId);
}

Result<AdminChannelServer> AdminChannelServer::open() {
    const DWORD self = ::GetCurrentProcessId();
    const auto session = sessionOf(self);
    if (!session)
        return std::unexpected(session.error());
    const auto sid = currentUserSid();
    if (!sid)
        return std::unexpected(sid.error());
    // This user and the administrators (the helper may run as another account, when the prompt
    // asked for an administrator's password), nobody else; the list is not inherited.
    const std::wstring sddl = L"D:P(A;;GA;;;" + *sid + L")(A;;GA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return fail("ConvertStringSecurityDescriptorToSecurityDescriptorW: " +
                    systemErrorText(::GetLastError()));
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    const std::wstring name = adminPipeName(*session, self);
    Handle pipe(::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kPipeBuffer, kPipeBuffer, 0, &attributes));
    const DWORD code = ::GetLastError();
    ::LocalFree(descriptor);
    if (!pipe.valid())
        return fail("create the pipe " + toUtf8(name) + ": " + systemErrorText(code));
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event.valid())
        return fail("CreateEventW: " + systemErrorText(::GetLastError()));
    return AdminChannelServer(std::move(pipe), std::move(event));
}

Result<AdminMessage> AdminChannelServer::exchange(HANDLE helper, const AdminMessage& request,
                                                  size_t replyLimit,
                                                  std::chrono::milliseconds patience) {
    OverlappedSteps steps(pipe_.get(), event_.get(), helper, Clock::now() + patience);
    if (auto connected = steps.connect(); !connected)
        return std::unexpected(connected.error());
    // Only the helper may hand this process a reply. (A system that cannot name the client
    // process says 0; the pipe's access list still admits no other user.)
    ULONG client = 0;
    if (::GetNamedPipeClientProcessId(pipe_.get(), &client) && client != 0 &&
        client != ::GetProcessId(helper)) {
        return fail("the process " + std::to_string(client) + " connected in place of the helper");
    }
    if (auto sent = steps.writeAll(framedMessage(request)); !sent)
        return std::unexpected(sent.error());
    const auto head = steps.readExactly(kHeaderSize);
    if (!head)
        return std::unexpected(head.error());
    const Header header = headerOf(*head);
    if (auto fits = checkedLength(header, replyLimit); !fits)
        return fail("the helper's reply: " + fits.error().text);
    auto body = steps.readExactly(header.length);
    if (!body)
        return std::unexpected(body.error());
    return AdminMessage{header.kind, std::move(*body)};
}

Result<AdminChannelClient> AdminChannelClient::connect() {
    const auto session = sessionOf(::GetCurrentProcessId());
    if (!session)
        return std::unexpected(session.error());
    const auto parent = parentProcessId();
    if (!parent)
        return std::unexpected(parent.error());
    const std::wstring name = adminPipeName(*session, *parent);
    Handle pipe;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Identification only: the server may learn who connected, never act as this process.
        pipe = Handle(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION,
                                    nullptr));
        if (pipe.valid() || ::GetLastError() != ERROR_PIPE_BUSY)
            break;
        ::WaitNamedPipeW(name.c_str(), 5000);
    }
    if (!pipe.valid())
        return fail("open the pipe " + toUtf8(name) + ": " + systemErrorText(::GetLastError()));
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe.get(), &server))
        return fail("GetNamedPipeServerProcessId: " + systemErrorText(::GetLastError()));
    if (server != *parent) {
        return fail("the pipe " + toUtf8(name) + " is served by process " + std::to_string(server) +
                    ", not by the program that started this one");
    }
    return AdminChannelClient(std::move(pipe));
}

Result<AdminMessage> AdminChannelClient::receive(size_t bodyLimit) {
    const auto head = readExactly(pipe_.get(), kHeaderSize);
    if (!head)
        return fail("read the request: " + head.error().text);
    const Header header = headerOf(*head);
    if (auto fits = checkedLength(header, bodyLimit); !fits)
        return fail("the request: " + fits.error().text);
    auto body = readExactly(pipe_.get(), header.length);
    if (!body)
        return fail("read the request: " + body.error().text);
    return AdminMessage{header.kind, std::move(*body)};
}

Outcome AdminChannelClient::send(const AdminMessage& message) {
    if (auto written = writeAll(pipe_.get(), framedMessage(message)); !written)
        return fail("send the reply: " + written.error().text);
    // Until the program has read it: the pipe's content goes when this process ends.
    ::FlushFileBuffers(pipe_.get());
    return {};
}

}  // namespace vorna::platform::win
