/*
 * Tests the DirectInput layer against a host whose keys, mouse, window focus, failures and SDL
 * relative mode are scripted through host:: calls and then observed through the DirectInput
 * interfaces. The fixture creates a window and the DirectInput object. Tests that need devices
 * call makeDevices, which sets up each device by cooperative level, then data format, then
 * Acquire. TearDown releases the devices before the DirectInput object, checks that no DirectInput
 * objects remain live, and resets scripted faults and held input. Reads pump the host's events, so
 * a scripted change shows only at the next GetDeviceState.
 */
#include "dinput_api.h"
#include "host.h"
#include "host_input.h"

#include "test_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A window, the DirectInput object and acquired keyboard and mouse devices.
class DirectInputTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the test with di still null; TearDown's null checks cover that
    // case.
    void SetUp() override {
        instance = GetModuleHandleA(nullptr);
        window = testenv::makeTestWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&di), nullptr),
                  DI_OK);
    }
    // Devices go before the DirectInput object so that the live count checked next can reach zero;
    // it counts the object and every device, three after makeDevices.
    void TearDown() override {
        if (keyboard) keyboard->Release();
        if (mouse) mouse->Release();
        if (di) di->Release();
        EXPECT_EQ(host::liveDirectInputObjects(), 0);
        if (window) DestroyWindow(window);
        // Scripted faults and held keys or buttons are reset here so they do not carry into the
        // next test.
        host::clearInputFaults();
        host::releaseAllInput();
    }

    // Returns nullptr only when CreateDevice gives no device; failures in the later steps are
    // recorded but the device is still returned. The data format must come before Acquire, which
    // otherwise answers DIERR_INVALIDPARAM.
    IDirectInputDevice8A* makeDevice(const GUID& guid, const DIDATAFORMAT& format) {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(di->CreateDevice(guid, &device, nullptr), DI_OK);
        if (!device) return nullptr;
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        EXPECT_EQ(device->SetDataFormat(&format), DI_OK);
        EXPECT_EQ(device->Acquire(), DI_OK);
        return device;
    }
    // Both devices are created before either is asserted, and each is stored in a field, so
    // TearDown releases whichever exists.
    void makeDevices() {
        keyboard = makeDevice(GUID_SysKeyboard, c_dfDIKeyboard);
        mouse = makeDevice(GUID_SysMouse, c_dfDIMouse);
        ASSERT_NE(keyboard, nullptr);
        ASSERT_NE(mouse, nullptr);
    }
    // 256 bytes, one per scan code, is the only size the keyboard accepts; 16 is refused. A failed
    // ASSERT here returns only from this helper, not from the test.
    void readKeys(BYTE* keys) { ASSERT_EQ(keyboard->GetDeviceState(256, keys), DI_OK); }
    DIMOUSESTATE readMouse() {
        DIMOUSESTATE state;
        // Filled with 0x55 beforehand, so a field the device leaves unwritten shows as 0x55
        // instead of passing as zero.
        std::memset(&state, 0x55, sizeof(state));
        EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DI_OK);
        return state;
    }

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    IDirectInput8A* di = nullptr;
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
};

// What is done, and whether SDL is in relative mode once the next read has
// pumped the events.
struct RelativeModeStep {
    const char* what;
    // Run before the read that pumps events, so its effect is judged after that read.
    std::function<void()> act;
    bool relative;
};

}  // namespace

// Repeating Acquire or Unacquire answers DI_NOEFFECT, reading while unacquired answers
// DIERR_NOTACQUIRED, and Poll on the keyboard answers DI_NOEFFECT.
TEST_F(DirectInputTest, EveryCreationStepAnswersDiOkAndRepeatsAnswerNoEffect) {
    makeDevices();
    EXPECT_EQ(host::liveDirectInputObjects(), 3);
    EXPECT_EQ(keyboard->Acquire(), DI_NOEFFECT);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_NOTACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(keyboard->GetDeviceState(256, keys), DI_OK);
    EXPECT_EQ(keyboard->Poll(), DI_NOEFFECT);
}

TEST_F(DirectInputTest, BadArgumentsAreRefused) {
    // Preset to a non-null value so the check below proves a refused create clears the out
    // pointer.
    IDirectInput8A* other = reinterpret_cast<IDirectInput8A*>(0x1);
    EXPECT_EQ(DirectInput8Create(instance, 0x0700, IID_IDirectInput8A,
                                 reinterpret_cast<void**>(&other), nullptr),
              DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(other, nullptr);
    EXPECT_TRUE(FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IUnknown,
                                          reinterpret_cast<void**>(&other), nullptr)));
    EXPECT_TRUE(FAILED(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                          reinterpret_cast<void**>(&other), nullptr)));
    EXPECT_TRUE(FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                          nullptr, nullptr)));

    // Preset again, so a failed CreateDevice is seen to write null.
    IDirectInputDevice8A* device = reinterpret_cast<IDirectInputDevice8A*>(0x1);
    const GUID none{};
    EXPECT_TRUE(FAILED(di->CreateDevice(none, &device, nullptr)));
    EXPECT_EQ(device, nullptr);
    EXPECT_TRUE(FAILED(di->CreateDevice(GUID_SysKeyboard, nullptr, nullptr)));

    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    // Refused: a level with no background or foreground flag, and a level holding both exclusive
    // and nonexclusive.
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE |
                                                      DISCL_BACKGROUND),
              DIERR_INVALIDPARAM);
    // A handle that names no window.
    EXPECT_TRUE(FAILED(device->SetCooperativeLevel(reinterpret_cast<HWND>(0x77),
                                                   DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)));
    // A mouse format on a keyboard device is refused; the device stays without a format, so
    // Acquire fails next.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM) << "no data format yet";
    ASSERT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
    // The format cannot change while the device is acquired.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    BYTE keys[256];
    // A buffer smaller than the keyboard state, or no buffer at all, is refused.
    EXPECT_EQ(device->GetDeviceState(16, keys), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
    device->Release();
}

TEST_F(DirectInputTest, PhysicalKeysMapToTheirScanCodes) {
    makeDevices();
    // The keys the game reads, by where they sit (USB HID usage ids, which SDL
    // scancodes are), with the scan codes the game compares against.
    const struct {
        int usage;
        int dik;
        const char* name;
    } keys[] = {
        {41, 0x01, "Escape"}, {46, 0x0D, "="},        {45, 0x0C, "-"},
        {74, 0xC7, "Home"},   {79, 0xCD, "Right"},    {80, 0xCB, "Left"},
        {82, 0xC8, "Up"},     {81, 0xD0, "Down"},     {224, 0x1D, "left Ctrl"},
        {228, 0x9D, "right Ctrl"}, {44, 0x39, "Space"}, {40, 0x1C, "Return"},
        {4, 0x1E, "A"},       {20, 0x10, "Q"},        {88, 0x9C, "keypad Enter"},
    };
    // Each usage must light exactly one byte, its scan code, at 0x80; for example usage 4 (A)
    // gives byte 0x1E and nothing else.
    for (const auto& key : keys) {
        host::pressPhysicalKey(key.usage);
        BYTE state[256];
        readKeys(state);
        // All 256 bytes are checked, so a key that also set a second code would fail here.
        for (int code = 0; code < 256; ++code)
            ASSERT_EQ(state[code], code == key.dik ? 0x80 : 0) << key.name;
        host::releasePhysicalKey(key.usage);
        readKeys(state);
        ASSERT_EQ(state[key.dik], 0) << key.name;
    }
}

// Keys pressed by scan code stay at 0x80 on every read until released, singly or all at once.
TEST_F(DirectInputTest, ScriptedKeysAreSeenAtTheNextReadAndHeldUntilReleased) {
    makeDevices();
    BYTE state[256];
    host::pressKey(DIK_LEFT);
    host::pressKey(DIK_SPACE);
    readKeys(state);
    EXPECT_EQ(state[DIK_LEFT], 0x80);
    EXPECT_EQ(state[DIK_SPACE], 0x80);
    readKeys(state);
    EXPECT_EQ(state[DIK_LEFT], 0x80) << "no key repeat or edge: held is held";
    host::releaseKey(DIK_LEFT);
    readKeys(state);
    EXPECT_EQ(state[DIK_LEFT], 0);
    EXPECT_EQ(state[DIK_SPACE], 0x80);
    host::releaseAllInput();
    readKeys(state);
    EXPECT_EQ(state[DIK_SPACE], 0);
}

TEST_F(DirectInputTest, MouseReportsMotionSinceTheLastReadAndHeldButtons) {
    // Motion before Acquire is not counted: the first read below reports only the later moves.
    host::moveMouse(100, 100);  // before the mouse is acquired: not seen
    makeDevices();
    host::moveMouse(3, 4);
    host::moveMouse(2, -1);
    host::turnMouseWheel(2);
    host::pressMouseButton(0);
    // Motions add up between reads: (3,4) plus (2,-1) gives lX 5 and lY 3. Two wheel notches give
    // lZ 240, 120 a notch.
    DIMOUSESTATE state = readMouse();
    EXPECT_EQ(state.lX, 5);
    EXPECT_EQ(state.lY, 3);
    EXPECT_EQ(state.lZ, 240);
    EXPECT_EQ(state.rgbButtons[0], 0x80);
    EXPECT_EQ(state.rgbButtons[1], 0);

    // A read with no motion since the last gives zero deltas, while the held button is still
    // reported.
    state = readMouse();
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.lY, 0);
    EXPECT_EQ(state.lZ, 0);
    EXPECT_EQ(state.rgbButtons[0], 0x80);

    host::releaseMouseButton(0);
    host::pressMouseButton(1);
    state = readMouse();
    EXPECT_EQ(state.rgbButtons[0], 0);
    EXPECT_EQ(state.rgbButtons[1], 0x80);

    // A second mouse device gets its own motion since its own last read.
    IDirectInputDevice8A* second = makeDevice(GUID_SysMouse, c_dfDIMouse);
    // Both mice report -7: the second device's first read, and the first device's motion since its
    // read above.
    host::moveMouse(-7, 0);
    DIMOUSESTATE other{};
    ASSERT_EQ(second->GetDeviceState(sizeof(other), &other), DI_OK);
    EXPECT_EQ(other.lX, -7);
    EXPECT_EQ(readMouse().lX, -7);
    second->Release();
}

// A result placed in host::inputFaults is what the named step answers. A failing code leaves no
// object, while DI_NOEFFECT, a success code, still yields one.
TEST_F(DirectInputTest, ScriptedStepResultsAreAnsweredAsGiven) {
    const HRESULT results[] = {DIERR_GENERIC, DI_NOEFFECT};
    for (HRESULT result : results) {
        host::clearInputFaults();
        host::inputFaults().directInputCreate = result;
        IDirectInput8A* object = nullptr;
        EXPECT_EQ(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                     reinterpret_cast<void**>(&object), nullptr),
                  result);
        EXPECT_EQ(object != nullptr, SUCCEEDED(result));
        if (object) object->Release();

        host::clearInputFaults();
        host::inputFaults().mouse.createDevice = result;
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(di->CreateDevice(GUID_SysMouse, &device, nullptr), result);
        EXPECT_EQ(device != nullptr, SUCCEEDED(result));
        if (device) device->Release();
        // The fault is set for the mouse only, so a keyboard is still created.
        EXPECT_EQ(di->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK) << "the other kind";
        device->Release();

        host::clearInputFaults();
        host::inputFaults().keyboard.cooperativeLevel = result;
        host::inputFaults().keyboard.dataFormat = result;
        host::inputFaults().keyboard.acquire = result;
        ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), result);
        EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), result);
        // Clearing the data format fault lets the format be set for real, so Acquire answers its
        // own scripted result instead of failing for want of a format.
        host::inputFaults().keyboard.dataFormat = DI_OK;
        device->SetDataFormat(&c_dfDIKeyboard);
        EXPECT_EQ(device->Acquire(), result);
        device->Release();
    }
    host::clearInputFaults();
}

// Two keyboard reads and one mouse read fail with DIERR_INPUTLOST and report nothing held; the
// reads after them see the held key and button again.
TEST_F(DirectInputTest, FailedReadsReportLostInputAndHoldNothing) {
    makeDevices();
    host::pressKey(DIK_RCONTROL);
    host::pressMouseButton(0);
    host::failKeyboardReads(2);
    host::failMouseReads(1);
    host::moveMouse(9, 9);
    BYTE keys[256];
    for (int i = 0; i < 2; ++i) {
        // Filled with 0xFF, so all zeros afterwards prove a failed read clears the whole buffer.
        std::memset(keys, 0xFF, sizeof(keys));
        EXPECT_EQ(keyboard->GetDeviceState(256, keys), DIERR_INPUTLOST);
        for (BYTE k : keys) ASSERT_EQ(k, 0);
    }
    DIMOUSESTATE state;
    EXPECT_EQ(mouse->GetDeviceState(sizeof(state), &state), DIERR_INPUTLOST);
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.rgbButtons[0], 0);

    readKeys(keys);
    EXPECT_EQ(keys[DIK_RCONTROL], 0x80) << "the device comes back";
    state = readMouse();
    // Motion made before the lost read is dropped with it, not carried to the next read.
    EXPECT_EQ(state.lX, 0) << "motion of a lost read is gone";
    EXPECT_EQ(state.rgbButtons[0], 0x80);
}

// A keyboard read also pumps window-system events, so the close request reaches the message queue.
TEST_F(DirectInputTest, ReadingTheKeyboardAlsoFeedsTheMessageQueue) {
    makeDevices();
    host::clearMessages();
    host::requestWindowClose();
    BYTE keys[256];
    readKeys(keys);
    EXPECT_GE(host::queuedMessages(), 1u) << "the close request was pumped into the queue";
}

TEST_F(DirectInputTest, EnumerationOffersTheSystemDevicesAndOnlyAttachedControllers) {
    struct Seen {
        int keyboards = 0, mice = 0, others = 0;
    } seen;
    // Counts each offered device by its instance GUID; the counts add up over both enumerations.
    auto callback = [](const DIDEVICEINSTANCEA* device, LPVOID context) -> BOOL {
        auto* s = static_cast<Seen*>(context);
        if (device->guidInstance == GUID_SysKeyboard) ++s->keyboards;
        else if (device->guidInstance == GUID_SysMouse) ++s->mice;
        else ++s->others;
        return DIENUM_CONTINUE;
    };
    EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_GAMECTRL, callback, &seen, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(seen.keyboards + seen.mice, 0) << "game controllers only";
    EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, callback, &seen, DIEDFL_ATTACHEDONLY), DI_OK);
    EXPECT_EQ(seen.keyboards, 1);
    EXPECT_EQ(seen.mice, 1);
    // Without a callback, enumeration is refused.
    EXPECT_EQ(di->EnumDevices(DI8DEVCLASS_ALL, nullptr, nullptr, 0), DIERR_INVALIDPARAM);
}

// The mouse is the game's own device (relative mode) exactly while a mouse
// device is acquired and the window has the focus; the desktop has its pointer
// otherwise. Motion reaches an acquired device in either mode. SDL is
// scripted to do as asked: the offscreen driver has no relative mode.
TEST_F(DirectInputTest, TheMouseIsTheGamesWhileAcquiredAndFocusedAndTheDesktopsOtherwise) {
    // Emplacing the scripted mode makes SDL follow what is asked, instead of the offscreen driver
    // that has no relative mode.
    host::inputFaults().relativeMode.emplace();
    host::setWindowFocus(true);
    keyboard = makeDevice(GUID_SysKeyboard, c_dfDIKeyboard);
    BYTE keys[256];
    readKeys(keys);
    EXPECT_FALSE(host::mouseInRelativeMode()) << "a keyboard alone leaves the pointer to the desktop";

    mouse = makeDevice(GUID_SysMouse, c_dfDIMouse);
    IDirectInputDevice8A* second = nullptr;
    // A second mouse that has a format but is not yet acquired; it is acquired in one of the
    // steps.
    ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &second, nullptr), DI_OK);
    ASSERT_EQ(second->SetDataFormat(&c_dfDIMouse), DI_OK);

    // Relative mode needs focus and at least one acquired mouse. It stays on while the second
    // mouse is held after the first is let go. Releasing that acquired device ends it.
    const RelativeModeStep steps[] = {
        {"mouse acquired with the focus", [] {}, true},
        {"focus lost", [] { host::setWindowFocus(false); }, false},
        {"focus back", [] { host::setWindowFocus(true); }, true},
        {"mouse unacquired", [&] { mouse->Unacquire(); }, false},
        {"unacquired again", [&] { mouse->Unacquire(); }, false},
        {"acquired again", [&] { mouse->Acquire(); }, true},
        {"a second mouse acquired too", [&] { second->Acquire(); }, true},
        {"the first let go, the second still held", [&] { mouse->Unacquire(); }, true},
        {"the second released while acquired", [&] { second->Release(); second = nullptr; }, false},
        {"focus lost and back with no mouse held", [] { host::setWindowFocus(false); host::setWindowFocus(true); }, false},
        {"acquired while unfocused", [&] { host::setWindowFocus(false); readKeys(keys); mouse->Acquire(); }, false},
        {"focus back to an acquired mouse", [] { host::setWindowFocus(true); }, true},
    };
    for (const RelativeModeStep& step : steps) {
        step.act();
        readKeys(keys);  // the window system's news arrives with the next read
        EXPECT_EQ(host::mouseInRelativeMode(), step.relative) << step.what;
        host::moveMouse(4, -3);
        DIMOUSESTATE state{};
        // An unacquired mouse's read fails and is skipped; every successful read sees exactly the
        // (4,-3) just made, since earlier motion was consumed or came before Acquire.
        if (mouse->GetDeviceState(sizeof(state), &state) == DI_OK) {
            EXPECT_EQ(state.lX, 4) << step.what;
            EXPECT_EQ(state.lY, -3) << step.what;
        }
    }
    // Unacquire and Release leave no acquired mouse, and the field is cleared so TearDown does not
    // release it twice.
    mouse->Unacquire();
    mouse->Release();
    mouse = nullptr;
    readKeys(keys);
    EXPECT_FALSE(host::mouseInRelativeMode()) << "released";
}

// SDL's mode is what counts, never what was asked for: SDL refusing (or
// leaving relative mode by itself) is seen as it is, and SDL is asked again
// at the next event, whatever that event is.
TEST_F(DirectInputTest, RelativeModeIsWhatSdlDidAndSdlIsAskedAgainUntilItFollows) {
    host::inputFaults().relativeMode.emplace();
    // grants says whether SDL follows the next request, and on is the mode SDL is in.
    platform::ScriptedRelativeMode& sdl = *host::inputFaults().relativeMode;
    host::setWindowFocus(true);
    sdl.grants = false;
    makeDevices();

    const RelativeModeStep steps[] = {
        {"refused while acquired and focused", [] {}, false},
        {"SDL would follow now; a mouse motion: asked again", [&] {
             sdl.grants = true;
             host::moveMouse(1, 0);
         }, true},
        {"SDL left relative mode by itself; a key press", [&] {
             // SDL leaving relative mode by itself is undone at the next event; the key press
             // makes SDL be asked again, and it grants.
             sdl.on = false;
             host::pressKey(DIK_SPACE);
         }, true},
        {"refused to let go when unacquired", [&] {
             sdl.grants = false;
             mouse->Unacquire();
         }, true},
        {"let go at the next event", [&] {
             sdl.grants = true;
             host::releaseKey(DIK_SPACE);
         }, false},
    };
    BYTE keys[256];
    for (const RelativeModeStep& step : steps) {
        step.act();
        readKeys(keys);
        EXPECT_EQ(host::mouseInRelativeMode(), step.relative) << step.what;
    }
}

// Unscripted, SDL itself is asked: the offscreen driver the tests run on has
// no relative mode, and the mouse is not taken for the game's.
TEST_F(DirectInputTest, TheOffscreenDriversRefusalOfRelativeModeIsSeen) {
    // Without a scripted mode the real SDL is asked, and it refuses at every request, yet motion
    // still reaches the acquired mouse.
    host::setWindowFocus(true);
    makeDevices();
    BYTE keys[256];
    readKeys(keys);
    EXPECT_FALSE(host::mouseInRelativeMode());
    host::moveMouse(2, 0);
    readKeys(keys);
    EXPECT_FALSE(host::mouseInRelativeMode()) << "asked again and refused again";
    EXPECT_EQ(readMouse().lX, 2) << "the pointer's motion still reaches the device";
}
