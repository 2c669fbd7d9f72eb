// What DirectSoundCreate answers when the output cannot open: no driver on a
// machine without a sound card, a plain failure (with the reason written)
// when the card's output cannot open; and a device object on the default
// output otherwise.
#include "audio_driver.h"
#include "dsound_api.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using DirectSoundCreation = testenv::AudioDriverTest;

constexpr const char* kBrokenDefault = "pcm.!default { type plug slave.pcm \"nosuchpcm\" }";

TEST_F(DirectSoundCreation, OnAMachineWithoutASoundCardThereIsNoDriverAndNothingIsSaid) {
    pretendSoundCard(false);
    useAlsaSetUpBy(kBrokenDefault);
    LPDIRECTSOUND8 sound = reinterpret_cast<LPDIRECTSOUND8>(uintptr_t(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(sound, nullptr);
}

TEST_F(DirectSoundCreation, ACardWhoseOutputCannotOpenFailsOtherwiseAndSaysWhy) {
    pretendSoundCard(true);
    useAlsaSetUpBy(kBrokenDefault);
    LPDIRECTSOUND sound = nullptr;
    testing::internal::CaptureStderr();
    const HRESULT result = DirectSoundCreate(nullptr, &sound, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, DSERR_GENERIC);
    EXPECT_EQ(sound, nullptr);
    EXPECT_NE(said.find("platform: the sound output could not be opened: "), std::string::npos) << said;
}

TEST_F(DirectSoundCreation, OnlyTheDefaultOutputExists) {
    useDriver("dummy");
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    LPDIRECTSOUND8 sound = nullptr;
    EXPECT_EQ(DirectSoundCreate8(&other, &sound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(sound, nullptr);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &sound, nullptr), DS_OK);
    ASSERT_NE(sound, nullptr);
    sound->Release();
}

}  // namespace
