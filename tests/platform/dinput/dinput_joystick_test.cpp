// The DirectInput game controller over SDL: axis scaling with range and
// dead zone, enumeration and creation with no controller and with a virtual
// one, and what a polled read reports (axes, buttons, the d-pad as a hat).
#include "dinput_joystick.h"

#include "host_input.h"

#include "test_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using platform::JoystickAxisSettings;
using platform::scaleJoystickAxis;

namespace {

// Raw SDL readings run from -32768 to 32767. Dead zones are in hundredths of a percent, so 1000 is
// 10 % and 10000 the whole travel.
TEST(JoystickAxis, ScalesToTheRangeAndAppliesTheDeadZone) {
    struct Case {
        LONG min, max;
        DWORD deadZone;
        int sdl;
        LONG expected;
    };
    const Case cases[] = {
        // Default range: the full travel.
        {0, 65535, 0, -32768, 0},
        {0, 65535, 0, 32767, 65535},
        {0, 65535, 0, 0, 32768},
        // A symmetric range, no dead zone: proportional.
        {-1000, 1000, 0, 16384, 500},
        {-1000, 1000, 0, -16384, -500},
        {-1000, 1000, 0, 300, 9},
        // 10 % dead zone: small readings are the centre, the rest is stretched.
        {-1000, 1000, 1000, 300, 0},
        {-1000, 1000, 1000, 3276, 0},
        {-1000, 1000, 1000, -3276, 0},
        {-1000, 1000, 1000, 18022, 500},
        {-1000, 1000, 1000, 32767, 1000},
        {-1000, 1000, 1000, -32768, -1000},
        // The whole travel as dead zone: always the centre.
        {-1000, 1000, 10000, 32767, 0},
        {0, 100, 10000, -32768, 50},
        // An offset range.
        {100, 200, 0, 32767, 200},
        {100, 200, 0, -32768, 100},
        {100, 200, 5000, 16383, 150},
    };
    for (const Case& c : cases) {
        JoystickAxisSettings axis;
        axis.min = c.min;
        axis.max = c.max;
        axis.deadZone = c.deadZone;
        EXPECT_EQ(scaleJoystickAxis(c.sdl, axis), c.expected)
            << c.min << ".." << c.max << " zone " << c.deadZone << " value " << c.sdl;
    }
}

// Counts each device enumerated into the int behind context and keeps going.
BOOL countDevice(const DIDEVICEINSTANCEA*, LPVOID context) {
    ++*static_cast<int*>(context);
    return DIENUM_CONTINUE;
}

TEST(Joystick, WithNoControllerNothingIsEnumeratedOrCreated) {
    int seen = 0;
    EXPECT_FALSE(platform::enumerateGameControllers(countDevice, &seen));
    EXPECT_EQ(seen, 0);
    // Seeded with a non-null pointer so the test can see a failed create clear it.
    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(&seen);
    const GUID none{};
    EXPECT_EQ(platform::createGameControllerDevice(none, &device), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    // A keyboard identifier is not a game controller here.
    EXPECT_EQ(platform::createGameControllerDevice(GUID_SysKeyboard, &device), DIERR_DEVICENOTREG);
    EXPECT_EQ(platform::createGameControllerDevice(none, nullptr), DIERR_INVALIDPARAM);
}

// Copies of every device instance a callback was given, in the order given.
struct Found {
    std::vector<DIDEVICEINSTANCEA> devices;
};

// Keeps going, so enumeration reaches the end and returns false.
BOOL collect(const DIDEVICEINSTANCEA* instance, LPVOID context) {
    static_cast<Found*>(context)->devices.push_back(*instance);
    return DIENUM_CONTINUE;
}

// Stops after the first device, which makes enumeration return true.
BOOL stopAtFirst(const DIDEVICEINSTANCEA* instance, LPVOID context) {
    static_cast<Found*>(context)->devices.push_back(*instance);
    return DIENUM_STOP;
}

// Each test gets a window and one attached virtual pad named "Test Pad"; TearDown then checks that
// no DirectInput objects outlive the device's release.
class VirtualController : public ::testing::Test {
protected:
    void SetUp() override {
        m_hInstance = GetModuleHandleA(nullptr);
        m_hWnd = testenv::makeTestWindow();
        ASSERT_NE(m_hWnd, nullptr);
        m_id = host::attachVirtualController("Test Pad");
        ASSERT_GE(m_id, 0);
    }
    void TearDown() override {
        // Released before the pad is detached, so the live-object count below is zero.
        if (m_device) m_device->Release();
        host::detachVirtualController(m_id);
        EXPECT_EQ(host::liveDirectInputObjects(), 0);
        DestroyWindow(m_hWnd);
    }

    // Creates a device for the first pad enumerated, then sets its cooperative level and the
    // standard joystick data format so it can be acquired and read.
    void createFirst() {
        Found found;
        ASSERT_TRUE(platform::enumerateGameControllers(stopAtFirst, &found));
        ASSERT_EQ(found.devices.size(), 1u);
        ASSERT_EQ(platform::createGameControllerDevice(found.devices[0].guidInstance, &m_device), DI_OK);
        ASSERT_EQ(m_device->SetCooperativeLevel(m_hWnd, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        ASSERT_EQ(m_device->SetDataFormat(&c_dfDIJoystick), DI_OK);
    }

    // how is DIPH_DEVICE with object 0 for every axis, or DIPH_BYOFFSET with a DIJOFS_ offset for
    // one.
    HRESULT setRange(DWORD how, DWORD object, LONG min, LONG max) {
        DIPROPRANGE range{};
        range.diph = {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object, how};
        range.lMin = min;
        range.lMax = max;
        return m_device->SetProperty(DIPROP_RANGE, &range.diph);
    }
    // zone is in hundredths of a percent, 0..10000, always applied by offset.
    HRESULT setDeadZone(DWORD object, DWORD zone) {
        DIPROPDWORD value{};
        value.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), object, DIPH_BYOFFSET};
        value.dwData = zone;
        return m_device->SetProperty(DIPROP_DEADZONE, &value.diph);
    }

    HINSTANCE m_hInstance = nullptr;
    HWND m_hWnd = nullptr;
    int m_id = -1;
    IDirectInputDevice8A* m_device = nullptr;
};

TEST_F(VirtualController, IsEnumeratedInOrderWithItsName) {
    // A 100-character name checks that long names come through whole.
    const int second = host::attachVirtualController(std::string(100, 'n').c_str());
    ASSERT_GE(second, 0);
    Found all;
    // Runs to the end, so the result is false though two pads were found.
    EXPECT_FALSE(platform::enumerateGameControllers(collect, &all));
    ASSERT_EQ(all.devices.size(), 2u);
    EXPECT_STREQ(all.devices[0].tszProductName, "Test Pad");
    EXPECT_EQ(all.devices[0].dwSize, sizeof(DIDEVICEINSTANCEA));
    EXPECT_EQ(std::string(all.devices[1].tszProductName), std::string(100, 'n'));
    EXPECT_NE(all.devices[0].guidInstance, all.devices[1].guidInstance);
    EXPECT_NE(all.devices[0].guidInstance, GUID{});

    Found first;
    EXPECT_TRUE(platform::enumerateGameControllers(stopAtFirst, &first));
    EXPECT_EQ(first.devices.size(), 1u);

    // Once detached, its identifier creates nothing.
    host::detachVirtualController(second);
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(platform::createGameControllerDevice(all.devices[1].guidInstance, &device), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
}

TEST_F(VirtualController, PollReadsAxesWithTheirRangesAndDeadZones) {
    createFirst();
    // Sets every axis to 0..100 first, then narrows X and Y; the others keep 0..100.
    ASSERT_EQ(setRange(DIPH_DEVICE, 0, 0, 100), DI_OK);  // every axis
    ASSERT_EQ(setRange(DIPH_BYOFFSET, DIJOFS_X, -1000, 1000), DI_OK);
    ASSERT_EQ(setRange(DIPH_BYOFFSET, DIJOFS_Y, -1000, 1000), DI_OK);
    ASSERT_EQ(setDeadZone(DIJOFS_X, 1000), DI_OK);
    ASSERT_EQ(m_device->Acquire(), DI_OK);

    host::setVirtualControllerAxis(m_id, host::kLeftX, 3000);  // inside X's dead zone
    host::setVirtualControllerAxis(m_id, host::kLeftY, 3000);  // Y has none
    host::setVirtualControllerAxis(m_id, host::kRightX, 32767);
    host::setVirtualControllerAxis(m_id, host::kLeftTrigger, 32767);
    host::setVirtualControllerButton(m_id, host::kButtonA, true);
    host::setVirtualControllerButton(m_id, host::kPadUp, true);
    host::setVirtualControllerButton(m_id, host::kPadRight, true);
    ASSERT_EQ(m_device->Poll(), DI_OK);
    DIJOYSTATE state;
    // Filled with 0xCD so any field the read leaves unwritten shows up.
    std::memset(&state, 0xCD, sizeof state);
    ASSERT_EQ(m_device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    // No dead zone on Y: 3000 / 32767 * 2000 - ... scaled over -1000..1000, 3000 is about 91.6,
    // read as 92.
    EXPECT_EQ(state.lY, 92);
    EXPECT_EQ(state.lRx, 100);
    EXPECT_EQ(state.lRy, 50);  // at rest: the middle of 0..100
    EXPECT_EQ(state.lZ, 100);  // left trigger fully pressed
    EXPECT_EQ(state.lRz, 0);   // right trigger at rest
    EXPECT_EQ(state.rglSlider[0], 0);
    // Up and right together read as 45 degrees, 4500 in hundredths; the unused second hat reads as
    // centred.
    EXPECT_EQ(state.rgdwPOV[0], 4500u);
    EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
    // A pressed button reads as 0x80, a released one as 0.
    EXPECT_EQ(state.rgbButtons[host::kButtonA], 0x80);
    EXPECT_EQ(state.rgbButtons[host::kButtonB], 0);

    // A read without a poll repeats the last poll.
    host::setVirtualControllerAxis(m_id, host::kLeftX, -32768);
    ASSERT_EQ(m_device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, 0);
    ASSERT_EQ(m_device->Poll(), DI_OK);
    ASSERT_EQ(m_device->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.lX, -1000);

    // Pulled out: the poll says so, and reads fail with nothing held.
    host::detachVirtualController(m_id);
    EXPECT_EQ(m_device->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(m_device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    EXPECT_EQ(state.rgbButtons[host::kButtonA], 0);
}

// The hat reads the d-pad as the angle held, in hundredths of a degree
// clockwise from up, and the centred value at rest.
TEST_F(VirtualController, HatReportsTheAngleOfTheDirectionHeld) {
    createFirst();
    ASSERT_EQ(m_device->Acquire(), DI_OK);
    // Each case sets all four pad buttons, so nothing held from the previous case carries over.
    struct Case {
        const char* name;
        bool up, right, down, left;
        DWORD angle;
    } const cases[] = {
        {"at rest", false, false, false, false, 0xFFFFFFFFu},
        {"up", true, false, false, false, 0},
        {"up-right", true, true, false, false, 4500},
        {"right", false, true, false, false, 9000},
        {"down-right", false, true, true, false, 13500},
        {"down", false, false, true, false, 18000},
        {"down-left", false, false, true, true, 22500},
        {"left", false, false, false, true, 27000},
        {"up-left", true, false, false, true, 31500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::setVirtualControllerButton(m_id, host::kPadUp, c.up);
        host::setVirtualControllerButton(m_id, host::kPadRight, c.right);
        host::setVirtualControllerButton(m_id, host::kPadDown, c.down);
        host::setVirtualControllerButton(m_id, host::kPadLeft, c.left);
        ASSERT_EQ(m_device->Poll(), DI_OK);
        DIJOYSTATE state{};
        ASSERT_EQ(m_device->GetDeviceState(sizeof state, &state), DI_OK);
        EXPECT_EQ(state.rgdwPOV[0], c.angle);
    }
}

TEST_F(VirtualController, RefusesBadPropertiesAndReadsBeforeAcquire) {
    createFirst();
    DIJOYSTATE state;
    // Both fail until Acquire; createFirst does not acquire.
    EXPECT_EQ(m_device->Poll(), DIERR_NOTACQUIRED);
    EXPECT_EQ(m_device->GetDeviceState(sizeof state, &state), DIERR_NOTACQUIRED);
    // A size that is no joystick-state size is refused as a bad parameter even before acquisition.
    EXPECT_EQ(m_device->GetDeviceState(16, &state), DIERR_INVALIDPARAM);

    // A range whose minimum is not below its maximum is refused.
    EXPECT_EQ(setRange(DIPH_BYOFFSET, DIJOFS_X, 10, 10), DIERR_INVALIDPARAM);
    EXPECT_EQ(setRange(DIPH_BYOFFSET, DIJOFS_X, 10, -10), DIERR_INVALIDPARAM);
    EXPECT_EQ(setRange(DIPH_BYOFFSET, 24, 0, 10), (HRESULT)0x80070002) << "no sliders";
    // Offset 2 falls inside the X axis field rather than at an object's start.
    EXPECT_EQ(setRange(DIPH_BYOFFSET, 2, 0, 10), (HRESULT)0x80070002);
    // A device-wide setting must name object 0.
    EXPECT_EQ(setRange(DIPH_DEVICE, 4, 0, 10), DIERR_INVALIDPARAM);
    // The zone may reach the whole travel, 10000, but no more.
    EXPECT_EQ(setDeadZone(DIJOFS_Y, 10001), DIERR_INVALIDPARAM);
    EXPECT_EQ(setDeadZone(DIJOFS_Y, 10000), DI_OK);
    DIPROPDWORD shortRecord{};
    // A header size other than sizeof(DIPROPHEADER) is refused.
    shortRecord.diph = {sizeof(DIPROPDWORD), 8, DIJOFS_X, DIPH_BYOFFSET};
    EXPECT_EQ(m_device->SetProperty(DIPROP_DEADZONE, &shortRecord.diph), DIERR_INVALIDPARAM);
    shortRecord.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    // The header is now right, but a DIPROPDWORD is smaller than the range record DIPROP_RANGE
    // needs.
    EXPECT_EQ(m_device->SetProperty(DIPROP_RANGE, &shortRecord.diph), DIERR_INVALIDPARAM) << "record too small";
    EXPECT_EQ(m_device->SetProperty(DIPROP_RANGE, nullptr), DIERR_INVALIDPARAM);
    // Only the joystick data format is accepted by this device.
    EXPECT_EQ(m_device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(m_device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DIERR_INVALIDHANDLE);
}

}  // namespace
