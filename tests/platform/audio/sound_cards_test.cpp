// A card's control device node, as the mixer reads it when ALSA finds no
// card: one that opens is a card, one whose open is refused for want of
// permission is a card this user may not use, and none at all (or only nodes
// with nothing behind them) is no card. The refusal is the system's own: the
// check runs in a child process as a user that the nodes' mode shuts out.
#include "sound_cards.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using Found = platform::SoundCardCheck::Found;

// A directory of nodes that any user may look into; removed at the end.
class NodeDirectory {
public:
    NodeDirectory() {
        char pattern[] = "/tmp/sound_nodes_XXXXXX";
        m_path = mkdtemp(pattern);
        chmod(m_path.c_str(), 0755);
    }
    ~NodeDirectory() { std::filesystem::remove_all(m_path); }
    const std::string& path() const { return m_path; }

    // A node anyone may open (mode 0644) or no one but root (mode 0000).
    void add(const std::string& name, bool openable) const {
        const std::string node = m_path + "/" + name;
        close(open(node.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        chmod(node.c_str(), openable ? 0644 : 0000);
    }
    void addDangling(const std::string& name) const {
        EXPECT_EQ(symlink((m_path + "/gone").c_str(), (m_path + "/" + name).c_str()), 0);
    }

private:
    std::string m_path;
};

// The check as a user without any rights of its own: root gives up its
// privileges in a child process first (root would open every node).
platform::SoundCardCheck checkAsAnOrdinaryUser(const std::string& directory) {
    int channel[2];
    EXPECT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        const platform::SoundCardCheck check = platform::checkControlDevicesIn(directory);
        const std::string answer = std::to_string(int(check.found)) + " " + check.why;
        const bool written = write(channel[1], answer.data(), answer.size()) == ssize_t(answer.size());
        _exit(written ? 0 : 3);
    }
    close(channel[1]);
    std::string answer;
    char block[256];
    for (ssize_t got; (got = read(channel[0], block, sizeof block)) > 0;) answer.append(block, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's check did not run";
    platform::SoundCardCheck check;
    if (answer.empty()) return check;
    check.found = Found(std::stoi(answer));
    check.why = answer.substr(answer.find(' ') + 1);
    return check;
}

TEST(SoundCards, AControlDeviceThatIsThereButRefusedIsACardThisUserMayNotUse) {
    const struct {
        const char* what;
        const char* openable;  // a node anyone may open, or ""
        const char* refused;   // a node this user may not open, or ""
        const char* dangling;  // a node with nothing behind it, or ""
        Found found;
    } cases[] = {
        {"no node at all", "", "", "", Found::None},
        {"a card's sound device but no control device", "pcmC0D0p", "", "", Found::None},
        {"a control device that opens", "controlC0", "", "", Found::Usable},
        {"a control device refused", "", "controlC0", "", Found::NotPermitted},
        {"one refused, another that opens", "controlC1", "controlC0", "", Found::Usable},
        {"a control device with nothing behind it", "", "", "controlC0", Found::None},
        {"a refused one beside one with nothing behind it", "", "controlC1", "controlC0", Found::NotPermitted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NodeDirectory nodes;
        if (*c.openable) nodes.add(c.openable, true);
        if (*c.refused) nodes.add(c.refused, false);
        if (*c.dangling) nodes.addDangling(c.dangling);
        const platform::SoundCardCheck check = checkAsAnOrdinaryUser(nodes.path());
        EXPECT_EQ(int(check.found), int(c.found));
        const std::string why = c.found == Found::NotPermitted
                                    ? nodes.path() + "/" + c.refused + ": Permission denied"
                                    : "";
        EXPECT_EQ(check.why, why);
    }
    EXPECT_EQ(int(platform::checkControlDevicesIn("/nonexistent/snd").found), int(Found::None));
}

}  // namespace
