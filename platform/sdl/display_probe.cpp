#include "display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A TCP display behind a firewall that drops packets would otherwise keep
// the player waiting as long as the system lets a connect hang; past this,
// whether anything is there is left unsaid.
constexpr int kTcpAnswerMilliseconds = 3000;

class Socket {
public:
    Socket(int domain, int type) : m_fd(socket(domain, type | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (m_fd >= 0) close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Refused, or no socket at all: nothing listens. Anything else (no route, no
// permission, ...) says nothing for sure.
Listening afterConnectFailed(int error) {
    return error == ECONNREFUSED || error == ENOENT ? Listening::no : Listening::unknown;
}

// `path` starting with '@' names a socket in the abstract namespace.
Listening unixSocketListens(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return Listening::unknown;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    Socket socket(AF_UNIX, SOCK_STREAM);
    if (socket.fd() < 0) return Listening::unknown;
    if (connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return Listening::yes;
    return afterConnectFailed(errno);
}

Listening connectsInTime(const addrinfo& candidate) {
    Socket socket(candidate.ai_family, candidate.ai_socktype | SOCK_NONBLOCK);
    if (socket.fd() < 0) return Listening::unknown;
    if (connect(socket.fd(), candidate.ai_addr, candidate.ai_addrlen) == 0) return Listening::yes;
    if (errno != EINPROGRESS) return afterConnectFailed(errno);
    pollfd wait{socket.fd(), POLLOUT, 0};
    if (poll(&wait, 1, kTcpAnswerMilliseconds) != 1) return Listening::unknown;
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Listening::unknown;
    return error == 0 ? Listening::yes : afterConnectFailed(error);
}

Listening tcpPortListens(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return Listening::unknown;
    Listening answer = Listening::no;
    for (const addrinfo* candidate = found; candidate; candidate = candidate->ai_next) {
        const Listening reply = connectsInTime(*candidate);
        if (reply == Listening::yes) {
            answer = Listening::yes;
            break;
        }
        if (reply == Listening::unknown) answer = Listening::unknown;
    }
    freeaddrinfo(found);
    return answer;
}

}  // namespace

std::optional<XDisplayAddress> parseXDisplay(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    std::string host = display.substr(0, colon);
    // "host::number" is DECnet, which nothing here speaks.
    if (!host.empty() && host.back() == ':') return std::nullopt;
    const std::string rest = display.substr(colon + 1);
    const size_t digits = rest.find_first_not_of("0123456789");
    const std::string number = rest.substr(0, digits);
    if (number.empty() || number.size() > 5) return std::nullopt;
    if (digits != std::string::npos && rest[digits] != '.') return std::nullopt;
    if (host == "unix") host.clear();
    if (host.find('/') != std::string::npos) return std::nullopt;  // a protocol or a path
    return XDisplayAddress{host, std::stoi(number)};
}

Listening xServerListens(const std::string& display) {
    const std::optional<XDisplayAddress> address = parseXDisplay(display);
    if (!address) return Listening::unknown;
    if (!address->host.empty()) return tcpPortListens(address->host, 6000 + address->number);
    // The X libraries try the abstract socket first, then the file.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(address->number);
    const Listening abstract = unixSocketListens("@" + path);
    const Listening file = unixSocketListens(path);
    if (abstract == Listening::yes || file == Listening::yes) return Listening::yes;
    return abstract == Listening::no && file == Listening::no ? Listening::no : Listening::unknown;
}

Listening waylandCompositorListens(const std::string& socketPath) {
    return unixSocketListens(socketPath);
}

}  // namespace platform
