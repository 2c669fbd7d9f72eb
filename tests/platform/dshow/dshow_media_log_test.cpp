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

// What FFmpeg says while a file opens waits for the file to play: said once
// a stream of it starts, never when nothing of it is ever shown (the file is
// then named as not loaded instead), and only once.
TEST(DshowMediaLog, ALineFromTheOpeningIsSaidOnceTheFilePlays) {
    platform::routeLibraryLog();
    const std::string file = "kept_until_playing.avi";
    platform::MediaLog log(file);
    testing::internal::CaptureStderr();
    {
        platform::MediaLogOpening opening(&log);
        av_log(nullptr, AV_LOG_ERROR, "bad %s\n", "header");
        opening.opened();
    }
    const std::string whileOpen = testing::internal::GetCapturedStderr();
    EXPECT_EQ(whileOpen, "") << "nothing of the file plays yet";

    testing::internal::CaptureStderr();
    log.playing();
    log.playing();  // a second stream starts
    const std::string oncePlaying = testing::internal::GetCapturedStderr();
    EXPECT_EQ(oncePlaying, "platform: the video " + file +
                               " is damaged or cut short; it plays to where it can (bad header)\n");
}

// A line no file can be put to (no file opens or streams on the thread) is
// said once for the whole run, whatever FFmpeg says after it: one damaged
// clip makes FFmpeg say many different things.
TEST(DshowMediaLog, ALineOfNoFileIsSaidOnceForTheRun) {
    platform::routeLibraryLog();
    testing::internal::CaptureStderr();
    av_log(nullptr, AV_LOG_ERROR, "bad %s\n", "bits");
    av_log(nullptr, AV_LOG_ERROR, "bad %s\n", "bits");
    av_log(nullptr, AV_LOG_ERROR, "worse %s\n", "bits");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "platform: a video is damaged or cannot be played in full (bad bits)\n");
}
