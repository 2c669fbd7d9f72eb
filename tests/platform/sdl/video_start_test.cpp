// Which video drivers SDL_VIDEODRIVER asks for.
#include "video_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows expect blanks trimmed, names lower-cased, empty entries dropped and the order kept, so
// ",x11,,\tdummy ," lists x11 then dummy.
TEST(VideoStart, SdlVideoDriverListsDriversInItsOrderWhateverTheCaseAndBlanks) {
    struct Row {
        const char* value;
        std::vector<std::string> drivers;
    };
    const Row rows[] = {
        {"", {}},  // set but empty: as if not set
        {",", {}},
        {" ", {}},
        {"offscreen", {"offscreen"}},
        {"X11", {"x11"}},
        {"x11,wayland", {"x11", "wayland"}},
        {"Wayland, x11", {"wayland", "x11"}},
        {",x11,,\tdummy ,", {"x11", "dummy"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::videoDriversListed(row.value), row.drivers) << '"' << row.value << '"';
}

}  // namespace
