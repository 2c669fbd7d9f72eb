// Connecting two pins: a connection either side refuses in its last steps
// is undone on both sides.
#include "dshow_base.h"

#include <gtest/gtest.h>

namespace {

// Class id passed to CBaseFilter for the test filter; nothing in these tests looks the filter up
// by it.
const CLSID kPinPairClsid = {0x11d2a002, 0x2b3c, 0x4d5e, {0x8f, 0x90, 0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf7}};

// The step of a connection a pin refuses, if any.
enum class Refuse { Nothing, MediaType, Completion };

// Accepts every media type in CheckMediaType, so a connection can fail on this side only at
// SetMediaType or CompleteConnect, whichever refuse names; breaks counts BreakConnect calls so a
// test can check that the pin's set-up was undone exactly once.
class RefusingInput final : public CBaseInputPin {
public:
    RefusingInput(CBaseFilter* filter, CCritSec* lock)
        : CBaseInputPin("Refusing input", filter, lock, nullptr, u"In") {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    // When not refusing it passes to CBasePin::SetMediaType, so a connection that goes through
    // keeps its type as the base pin would.
    HRESULT SetMediaType(const CMediaType* type) override {
        return refuse == Refuse::MediaType ? E_FAIL : CBasePin::SetMediaType(type);
    }
    HRESULT CompleteConnect(IPin*) override { return refuse == Refuse::Completion ? E_FAIL : S_OK; }
    HRESULT BreakConnect() override {
        ++breaks;
        return S_OK;
    }

    Refuse refuse = Refuse::Nothing;
    int breaks = 0;
};

class RefusingOutput final : public CBaseOutputPin {
public:
    RefusingOutput(CBaseFilter* filter, CCritSec* lock)
        : CBaseOutputPin("Refusing output", filter, lock, nullptr, u"Out") {}

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    // Offers exactly one type, video, at position 0; S_FALSE at any other position ends the list,
    // so a connection can only try that one type.
    HRESULT GetMediaType(int position, CMediaType* type) override {
        if (position != 0) return S_FALSE;
        type->SetType(&MEDIATYPE_Video);
        return S_OK;
    }
    HRESULT SetMediaType(const CMediaType* type) override {
        return refuse == Refuse::MediaType ? E_FAIL : CBasePin::SetMediaType(type);
    }
    // When not refusing, the base class's own completion still runs, so the success path matches a
    // plain output pin.
    HRESULT CompleteConnect(IPin* receivePin) override {
        return refuse == Refuse::Completion ? E_FAIL : CBaseOutputPin::CompleteConnect(receivePin);
    }

    Refuse refuse = Refuse::Nothing;
};

// One output pin and one input pin, to connect to each other.
class PinPair final : public CBaseFilter {
public:
    PinPair() : CBaseFilter("Pin pair", nullptr, &m_lock, kPinPairClsid) {}

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int index) override {
        // Index 0 is the output pin and 1 the input pin; any other index gives nullptr, in step
        // with GetPinCount returning 2.
        return index == 0 ? static_cast<CBasePin*>(&output) : index == 1 ? static_cast<CBasePin*>(&input) : nullptr;
    }

private:
    CCritSec m_lock;

public:
    RefusingOutput output{this, &m_lock};
    RefusingInput input{this, &m_lock};
};

}  // namespace

// Refused, the connection leaves neither pin holding the other, the input
// pin's own set-up undone; lift the refusal and the same pins connect.
TEST(DshowPins, AConnectionRefusedInItsLastStepsCanBeMadeAgain) {
    struct Case {
        const char* name;
        Refuse input;
        Refuse output;
    };
    const Case cases[] = {
        {"the input pin refuses the media type", Refuse::MediaType, Refuse::Nothing},
        {"the input pin refuses to complete", Refuse::Completion, Refuse::Nothing},
        {"the output pin refuses the media type", Refuse::Nothing, Refuse::MediaType},
        {"the output pin refuses to complete", Refuse::Nothing, Refuse::Completion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made on the heap and AddRef'd so its lifetime follows its reference count; the Release
        // at the end of each case balances it.
        auto* pins = new PinPair;
        pins->AddRef();
        RefusingInput& in = pins->input;
        RefusingOutput& out = pins->output;
        in.refuse = c.input;
        out.refuse = c.output;

        EXPECT_TRUE(FAILED(out.Connect(&in, nullptr)));
        EXPECT_FALSE(in.IsConnected());
        EXPECT_FALSE(out.IsConnected());
        IPin* peer = nullptr;
        EXPECT_EQ(in.ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
        // Whichever of the two pins refuses, the input pin's BreakConnect must have run exactly
        // once.
        EXPECT_EQ(in.breaks, 1) << "what the input pin set up is not undone";

        // With both refusals lifted, the very same pins must connect and point at each other,
        // which shows nothing from the failed attempt is left on either side.
        in.refuse = Refuse::Nothing;
        out.refuse = Refuse::Nothing;
        EXPECT_EQ(out.Connect(&in, nullptr), S_OK);
        EXPECT_EQ(in.GetConnected(), &out);
        EXPECT_EQ(out.GetConnected(), &in);
        pins->Release();
    }
}
