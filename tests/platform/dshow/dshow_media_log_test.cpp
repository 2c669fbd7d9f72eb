// FFmpeg's log through our callback, sent the way FFmpeg's own code sends it.
#include "dshow_media_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <string>

// FFmpeg ORs flags such as a colour above a line's level: an error so
// flagged is still an error, a warning still a warning.
TEST(DshowMediaLog, ALevelCountsWithoutTheFlagsOnIt) {
    platform::routeLibraryLog();
    struct Case {
        const char* name;
        int level;
        bool said;
    };
    const Case cases[] = {
        {"error", AV_LOG_ERROR, true},
        {"error_in_colour", AV_LOG_ERROR | AV_LOG_C(134), true},
        {"warning_in_colour", AV_LOG_WARNING | AV_LOG_C(134), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".avi";
        platform::MediaLog log(file);
        platform::MediaLogStreaming streaming(&log);
        testing::internal::CaptureStderr();
        av_log(nullptr, c.level, "bad %s\n", "bits");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.said ? "platform: the video " + file +
                                     " is damaged or cut short; it plays to where it can (bad bits)\n"
                               : "");
    }
}
