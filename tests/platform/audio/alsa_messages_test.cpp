// ALSA's own lines held back on a thread: kept, written out (each line once
// in the process) or dropped as told, handed to the holder around a nested
// one, and written by ALSA itself again once the last holder ends; and
// dropped from every thread for a while. The lines come through ALSA's error
// entry point, as its own calls send them.
#include "alsa_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

extern "C" {
#include <alsa/error.h>
}

namespace {

// A line through ALSA's error handler, as ALSA's SNDERR sends one.
void alsaSays(const char* text) { snd_lib_error("conf.c", 7, "here", 0, "%s", text); }

std::string line(const char* text) { return std::string("ALSA lib conf.c:7:(here) ") + text + "\n"; }

// Each test starts with no line written, as the process does.
class HeldAlsaMessages : public ::testing::Test {
protected:
    void SetUp() override { platform::HeldAlsaMessages::forgetWrittenLines(); }
};

TEST_F(HeldAlsaMessages, KeepsTheLinesUntilToldAndWritesWhatIsLeftAtTheEnd) {
    testing::internal::CaptureStderr();
    {
        platform::HeldAlsaMessages held;
        alsaSays("first");
        snd_lib_error("pcm.c", 9, "open", -2, "Unknown PCM %s", "nothere");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing written while held";
        testing::internal::CaptureStderr();
        held.writeOut();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  line("first") + "ALSA lib pcm.c:9:(open) Unknown PCM nothere: No such file or directory\n");
        testing::internal::CaptureStderr();
        alsaSays("dropped");
        held.discard();
        alsaSays("left at the end");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("left at the end"));
}

// A holder inside another on one thread: the inner one keeps the lines while
// it lasts, then hands what it still keeps to the outer one, which keeps
// both sets and its own later lines too. What an inner holder writes out
// goes where ALSA's lines would have gone without it, to the outer holder:
// the outer one still decides whether anything reaches stderr.
TEST_F(HeldAlsaMessages, NestedHoldersKeepBothSetsOfLines) {
    testing::internal::CaptureStderr();
    {
        platform::HeldAlsaMessages outer;
        alsaSays("outer, before");
        {
            platform::HeldAlsaMessages inner;
            alsaSays("inner");
            {
                platform::HeldAlsaMessages innermost;
                alsaSays("innermost, dropped");
                innermost.discard();
            }
            {
                platform::HeldAlsaMessages innermost;
                alsaSays("innermost, written out");
                innermost.writeOut();
            }
            alsaSays("inner again");
        }
        alsaSays("outer, after");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing written while held";
        testing::internal::CaptureStderr();
        outer.writeOut();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line("outer, before") + line("inner") +
                                                              line("innermost, written out") +
                                                              line("inner again") + line("outer, after"));
        testing::internal::CaptureStderr();
        alsaSays("outer, dropped");
        {
            platform::HeldAlsaMessages inner;
            alsaSays("inner, written out and dropped");
            inner.writeOut();
        }
        outer.discard();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the outer holder dropped it all";
        testing::internal::CaptureStderr();
    }
    // The last holder gone, ALSA writes its lines itself again.
    alsaSays("ALSA's own");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("ALSA's own"));
}

// Another thread's lines are not this thread's holder's.
TEST_F(HeldAlsaMessages, HoldsOnlyItsOwnThreadsLines) {
    testing::internal::CaptureStderr();
    platform::HeldAlsaMessages held;
    std::thread([] { alsaSays("from another thread"); }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("from another thread"));
    alsaSays("from this thread");
    testing::internal::CaptureStderr();
    held.writeOut();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("from this thread"));
}

// ALSA reads a configuration it cannot parse again at every call and says so
// each time, and the output is opened again by each client that asks: a line
// reaches stderr once, whichever holder writes it, until the output starts
// over.
TEST_F(HeldAlsaMessages, WritesEachLineOnceUntilTheLinesAreForgotten) {
    testing::internal::CaptureStderr();
    {
        platform::HeldAlsaMessages held;
        alsaSays("at every call");
        alsaSays("at every call");
        alsaSays("once");
    }
    {
        platform::HeldAlsaMessages held;
        alsaSays("at every call");
        alsaSays("new");
        held.writeOut();
        alsaSays("once");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("at every call") + line("once") + line("new"));
    platform::HeldAlsaMessages::forgetWrittenLines();
    testing::internal::CaptureStderr();
    {
        platform::HeldAlsaMessages held;
        alsaSays("at every call");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("at every call"));
}

// The audio library's own thread, which no holder reaches, says nothing while
// its lines are dropped; nor does a holder's thread. Afterwards holders keep
// their thread's lines and ALSA writes the others' again.
TEST_F(HeldAlsaMessages, DroppedLinesAreDroppedOnEveryThreadForAWhile) {
    testing::internal::CaptureStderr();
    {
        platform::HeldAlsaMessages held;
        {
            platform::DroppedAlsaLines dropped;
            alsaSays("held thread, dropped");
            std::thread([] { alsaSays("another thread, dropped"); }).join();
        }
        alsaSays("held thread, kept");
        std::thread([] { alsaSays("another thread, written"); }).join();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), line("another thread, written"));
        testing::internal::CaptureStderr();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line("held thread, kept"));
}

}  // namespace
