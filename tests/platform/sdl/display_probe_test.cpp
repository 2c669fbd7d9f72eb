// Whether a display server listens where DISPLAY or WAYLAND_DISPLAY points:
// what lets the platform say "no X server answers there" only when none does.
#include "display_probe.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace platform {
void PrintTo(Listening listening, std::ostream* out) {
    *out << (listening == Listening::yes ? "yes" : listening == Listening::no ? "no" : "unknown");
}
}  // namespace platform

namespace {

using platform::Listening;

TEST(DisplayProbe, XDisplayNamesTheHostAndNumber) {
    struct Row {
        const char* display;
        bool valid;
        const char* host;
        int number;
    };
    const Row rows[] = {
        {":0", true, "", 0},
        {":1.0", true, "", 1},
        {"unix:2", true, "", 2},
        {"localhost:10.0", true, "localhost", 10},
        {"192.168.1.4:3", true, "192.168.1.4", 3},
        {"::1:4", true, "::1", 4},
        {"", false, "", 0},
        {"0", false, "", 0},
        {":", false, "", 0},
        {":x", false, "", 0},
        {":1x", false, "", 0},
        {"host::0", false, "", 0},        // DECnet
        {"tcp/host:0", false, "", 0},     // a protocol named
        {"/tmp/launch/org.x:0", false, "", 0},  // a socket path
    };
    for (const Row& row : rows) {
        const std::optional<platform::XDisplayAddress> address = platform::parseXDisplay(row.display);
        ASSERT_EQ(address.has_value(), row.valid) << row.display;
        if (!address) continue;
        EXPECT_EQ(address->host, row.host) << row.display;
        EXPECT_EQ(address->number, row.number) << row.display;
    }
}

// A socket bound to an address, listening or not; closed with the object.
class BoundSocket {
public:
    BoundSocket(int domain, const sockaddr* address, socklen_t length, bool listening)
        : m_fd(socket(domain, SOCK_STREAM, 0)) {
        m_bound = m_fd >= 0 && bind(m_fd, address, length) == 0 && (!listening || listen(m_fd, 1) == 0);
    }
    ~BoundSocket() {
        if (m_fd >= 0) close(m_fd);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    bool bound() const { return m_bound; }
    int fd() const { return m_fd; }

private:
    int m_fd;
    bool m_bound = false;
};

// A unix socket at `path` ('@' first: in the abstract namespace); null when it cannot be bound.
std::unique_ptr<BoundSocket> unixSocket(const std::string& path, bool listening) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (path[0] == '@') address.sun_path[0] = '\0';
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    auto socket = std::make_unique<BoundSocket>(AF_UNIX, reinterpret_cast<const sockaddr*>(&address),
                                                length, listening);
    if (!socket->bound()) socket.reset();
    return socket;
}

// A local X display number that no server uses, with a socket listening for
// it in the abstract namespace, where the X libraries look first.
int abstractXServer(std::unique_ptr<BoundSocket>& server) {
    for (int number = 64000; number < 64100; ++number) {
        const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
        struct stat info;
        if (stat(file.c_str(), &info) == 0) continue;
        server = unixSocket("@" + file, true);
        if (server) return number;
    }
    return -1;
}

TEST(DisplayProbe, ALocalXServerAnswersOnlyWhileItListens) {
    std::unique_ptr<BoundSocket> server;
    const int number = abstractXServer(server);
    ASSERT_GE(number, 0) << "no free local X display number";
    const std::string display = ":" + std::to_string(number) + ".0";
    EXPECT_EQ(platform::xServerListens(display), Listening::yes);
    server.reset();
    EXPECT_EQ(platform::xServerListens(display), Listening::no);
}

TEST(DisplayProbe, ATcpXServerAnswersOnlyWhileItListens) {
    for (const bool listening : {true, false}) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // port 0: any free one
        BoundSocket server(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof(address),
                           listening);
        ASSERT_TRUE(server.bound());
        socklen_t length = sizeof(address);
        ASSERT_EQ(getsockname(server.fd(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        const int port = ntohs(address.sin_port);
        ASSERT_GT(port, 6000);
        const std::string display = "127.0.0.1:" + std::to_string(port - 6000);
        EXPECT_EQ(platform::xServerListens(display), listening ? Listening::yes : Listening::no)
            << display;
    }
}

TEST(DisplayProbe, AWaylandCompositorAnswersOnlyWhileItListens) {
    const std::string path = testenv::outputPath("wayland-probe");
    unlink(path.c_str());
    EXPECT_EQ(platform::waylandCompositorListens(path), Listening::no);  // no socket there
    {
        std::unique_ptr<BoundSocket> compositor = unixSocket(path, true);
        ASSERT_TRUE(compositor);
        EXPECT_EQ(platform::waylandCompositorListens(path), Listening::yes);
    }
    EXPECT_EQ(platform::waylandCompositorListens(path), Listening::no);  // left behind, unheard
    unlink(path.c_str());
}

}  // namespace
