// The device's own rules: reference counts, state blocks, reset and loss.
#include "d3d_device.h"
#include "device_state.h"
#include "headless_device.h"
#include "host.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(DeviceCore, ReferenceCountsAreReal) {
    HeadlessDevice d;
    ASSERT_NE(d.device(), nullptr);
    EXPECT_EQ(d->AddRef(), 2u);
    EXPECT_EQ(d->Release(), 1u);
    IDirect3D8* d3d = nullptr;
    ASSERT_EQ(d->GetDirect3D(&d3d), D3D_OK);
    EXPECT_EQ(d3d->Release(), 2u);  // ours and the device's
    IUnknown* unknown = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown->Release(), 1u);
    // A failed QueryInterface must both return E_NOINTERFACE and write null to the out pointer;
    // `unknown` still holds the pointer from the earlier query, so the null check shows that the
    // failing call wrote it.
    EXPECT_EQ(d->QueryInterface(IID_IDirect3DTexture8, reinterpret_cast<void**>(&unknown)),
              E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
}

// The states the game draws with but never sets (or sets only after its first
// draws), read back from a new device: the platform's defaults.
TEST(DeviceCore, NewDeviceStartsWithThePlatformsDefaultStates) {
    HeadlessDevice d;
    // Kind picks which getter reads a row: a render state, or a texture stage state on stage 0.
    enum Kind { kRender, kStage0 };
    struct Default {
        Kind kind;
        const char* name;
        DWORD type;
        DWORD value;
    };
    const Default defaults[] = {
        {kRender, "ZENABLE", D3DRS_ZENABLE, D3DZB_TRUE},  // the device has a depth buffer of its own
        {kRender, "ZWRITEENABLE", D3DRS_ZWRITEENABLE, TRUE},
        {kRender, "ZFUNC", D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {kRender, "FILLMODE", D3DRS_FILLMODE, D3DFILL_SOLID},
        {kRender, "SHADEMODE", D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {kRender, "CULLMODE", D3DRS_CULLMODE, D3DCULL_CCW},
        {kRender, "ALPHATESTENABLE", D3DRS_ALPHATESTENABLE, FALSE},
        {kRender, "COLORVERTEX", D3DRS_COLORVERTEX, TRUE},
        {kRender, "NORMALIZENORMALS", D3DRS_NORMALIZENORMALS, FALSE},
        {kRender, "DIFFUSEMATERIALSOURCE", D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {kRender, "SPECULARMATERIALSOURCE", D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {kRender, "AMBIENTMATERIALSOURCE", D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {kRender, "EMISSIVEMATERIALSOURCE", D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        // Stage 0 as the font draws with it, and as it samples every texture.
        {kStage0, "COLOROP", D3DTSS_COLOROP, D3DTOP_MODULATE},
        {kStage0, "ALPHAOP", D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {kStage0, "ALPHAARG1", D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {kStage0, "ALPHAARG2", D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {kStage0, "TEXCOORDINDEX", D3DTSS_TEXCOORDINDEX, 0},
        {kStage0, "ADDRESSU", D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {kStage0, "ADDRESSV", D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
        {kStage0, "MAGFILTER", D3DTSS_MAGFILTER, D3DTEXF_POINT},
        {kStage0, "MINFILTER", D3DTSS_MINFILTER, D3DTEXF_POINT},
    };
    for (const Default& s : defaults) {
        // Preset to a value no row expects, so a getter that returns D3D_OK without writing fails
        // the value check.
        DWORD value = 0xDEADBEEF;
        const HRESULT hr = s.kind == kRender
                               ? d->GetRenderState(D3DRENDERSTATETYPE(s.type), &value)
                               : d->GetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(s.type), &value);
        // ASSERT rather than EXPECT: after a failed getter the value is meaningless, so the loop
        // stops there.
        ASSERT_EQ(hr, D3D_OK) << s.name;
        EXPECT_EQ(value, s.value) << s.name;
    }
}

// States set before BeginStateBlock are the baseline; only those set between Begin and End go into
// the block, which is then applied, captured and deleted in turn.
TEST(DeviceCore, StateBlockRecordsWithoutApplyingAndRestoresWhatWasCaptured) {
    HeadlessDevice d;
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    ASSERT_EQ(d->BeginStateBlock(), D3D_OK);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    // The vertex shader is recorded too, so the block holds more than render states, though only
    // render states are read back here.
    d->SetVertexShader(0x144);
    DWORD block = 0;
    ASSERT_EQ(d->EndStateBlock(&block), D3D_OK);
    // A zero handle marks no block, so a successful EndStateBlock must hand back a nonzero one.
    EXPECT_NE(block, 0u);

    DWORD value = 0;
    d->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE)) << "recording must not apply";

    // Applying sets the recorded values: ALPHATESTENABLE TRUE and ZENABLE FALSE.
    ASSERT_EQ(d->ApplyStateBlock(block), D3D_OK);
    d->GetRenderState(D3DRS_ALPHATESTENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    d->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));

    // Capture takes the current values of exactly the states the block holds.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // LIGHTING was never recorded, so capture must leave it out of the block.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);  // not in the block
    // Capture overwrites the block's ZENABLE with the current D3DZB_TRUE and takes nothing else.
    ASSERT_EQ(d->CaptureStateBlock(block), D3D_OK);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    // Apply restores ZENABLE to D3DZB_TRUE but leaves LIGHTING at the TRUE set just before it.
    d->ApplyStateBlock(block);
    d->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(D3DZB_TRUE));
    d->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, DWORD(TRUE));

    EXPECT_EQ(d->DeleteStateBlock(block), D3D_OK);
    // After deletion the handle names no block, so applying it again must be refused.
    EXPECT_EQ(d->ApplyStateBlock(block), D3DERR_INVALIDCALL);
}

// A matrix that says which transform it was set as, and when.
D3DMATRIX taggedMatrix(D3DTRANSFORMSTATETYPE type, float when) {
    // The translation row carries the tag: _41 holds the type and _42 the step, so a matrix read
    // back tells which slot and which step wrote it.
    D3DMATRIX m = platform::identityMatrix();
    m._41 = float(type);
    m._42 = when;
    return m;
}

// A block holding one transform records, captures and applies that transform
// and no other; every other one holds a matrix of its own throughout, so a
// block that takes one type for another shows it.
TEST(DeviceCore, StateBlockKeepsEachTransformAsItself) {
    HeadlessDevice d;
    // D3DTS_TEXTURE0 + 7 is the eighth texture transform, so both ends of the texture range are
    // covered.
    const D3DTRANSFORMSTATETYPE types[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0,
                                           D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE0 + 7)};
    auto setAll = [&](float when) {
        for (const D3DTRANSFORMSTATETYPE type : types) {
            const D3DMATRIX m = taggedMatrix(type, when);
            d->SetTransform(type, &m);
        }
    };
    // `held` shows `heldWhen`, every other type `othersWhen`.
    auto expectAll = [&](D3DTRANSFORMSTATETYPE held, float heldWhen, float othersWhen) {
        for (const D3DTRANSFORMSTATETYPE type : types) {
            D3DMATRIX m{};
            ASSERT_EQ(d->GetTransform(type, &m), D3D_OK);
            EXPECT_EQ(m._41, float(type)) << "transform " << type << " holds another type's matrix";
            EXPECT_EQ(m._42, type == held ? heldWhen : othersWhen) << "transform " << type;
        }
    };
    // Each pass holds one type. All types are set at step 1, the block records step 2 for the held
    // type only, capture takes step 3, and everything is set to 4 before applying.
    for (const D3DTRANSFORMSTATETYPE held : types) {
        SCOPED_TRACE("block holding transform " + std::to_string(held));
        setAll(1);
        ASSERT_EQ(d->BeginStateBlock(), D3D_OK);
        const D3DMATRIX recorded = taggedMatrix(held, 2);
        d->SetTransform(held, &recorded);
        DWORD block = 0;
        ASSERT_EQ(d->EndStateBlock(&block), D3D_OK);
        expectAll(held, 1, 1);  // recording applies nothing

        d->ApplyStateBlock(block);
        expectAll(held, 2, 1);

        setAll(3);
        d->CaptureStateBlock(block);
        setAll(4);
        d->ApplyStateBlock(block);
        // Applying the captured block restores only the held transform to 3; every other type
        // keeps 4.
        expectAll(held, 3, 4);
        // Deleting each pass's block means every pass starts with no block alive.
        d->DeleteStateBlock(block);
    }
}

// Reset must fail while any default-pool resource is counted alive; the count is driven by hand
// through the device's hooks instead of by creating a resource.
TEST(DeviceCore, ResetIsRefusedWhileADefaultPoolResourceLives) {
    HeadlessDevice d;
    // The hooks live on platform::D3DDevice, not on the COM interface, so the cast relies on the
    // headless device being that type.
    auto* device = static_cast<platform::D3DDevice*>(d.device());
    device->defaultPoolResourceCreated();
    EXPECT_EQ(d->Reset(&d.params()), D3DERR_INVALIDCALL);
    device->defaultPoolResourceReleased();
    EXPECT_EQ(d->Reset(&d.params()), D3D_OK);
}

TEST(DeviceCore, LostDeviceStaysLostUntilReset) {
    HeadlessDevice d;
    // A value of 1 lets exactly one Present succeed; every Present after it reports the device
    // lost.
    host::deviceFaults().presentsUntilLost = 1;
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Lost but ready for reset: TestCooperativeLevel reports DEVICENOTRESET.
    EXPECT_EQ(d->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Reset clears the loss, so the cooperative level returns D3D_OK and Present succeeds again.
    EXPECT_EQ(d->Reset(&d.params()), D3D_OK);
    EXPECT_EQ(d->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST(DeviceCore, ScenesDoNotNest) {
    HeadlessDevice d;
    // EndScene without an open scene fails, and so does a second BeginScene while a scene is open.
    EXPECT_EQ(d->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->BeginScene(), D3D_OK);
    EXPECT_EQ(d->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(d->EndScene(), D3D_OK);
}

TEST(DeviceCore, ClearWritesColourAndCanBeReadBack) {
    HeadlessDevice d;
    // A full-target clear stores the colour's ARGB unchanged, alpha byte included.
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF4020, 1.0f, 0), D3D_OK);
    EXPECT_EQ(host::backBufferPixel(0, 0), 0x80FF4020u);
    // The rect is x1,y1,x2,y2 with the right and bottom edges excluded: columns 10..29 and rows
    // 20..39 change, while column 30 and column 9 keep the first colour.
    D3DRECT rect{10, 20, 30, 40};
    d->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    EXPECT_EQ(host::backBufferPixel(10, 20), 0xFF00FF00u);
    EXPECT_EQ(host::backBufferPixel(29, 39), 0xFF00FF00u);
    EXPECT_EQ(host::backBufferPixel(30, 39), 0x80FF4020u);
    EXPECT_EQ(host::backBufferPixel(9, 20), 0x80FF4020u);
}

// Present fits the back buffer into the 800x600 window with its aspect kept,
// centred, on black bars where it does not fill the window; at 1:1 every
// pixel lands unchanged on its own window pixel.
TEST(DeviceCore, PresentFitsThePictureIntoTheWindowOnBlackBars) {
    HeadlessDevice d(800, 600);
    struct Case {
        UINT width, height;       // back buffer
        int left, top, shownWidth, shownHeight;  // where it shows in the window
    };
    // The scale is the smaller of 800/width and 600/height. For 640x400 that is min(1.25, 1.5) =
    // 1.25, giving 800x500, centred with (600 - 500) / 2 = 50 rows above.
    const Case cases[] = {
        {800, 600, 0, 0, 800, 600},    // 1:1, filling the window
        {640, 480, 0, 0, 800, 600},    // scaled up, filling it
        {800, 500, 0, 50, 800, 500},   // 1:1, bars above and below
        {600, 600, 100, 0, 600, 600},  // 1:1, bars beside
        {640, 400, 0, 50, 800, 500},   // scaled up, bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Each case resets the device to a new back-buffer size, starting from the fixture's
        // parameters.
        D3DPRESENT_PARAMETERS params = d.params();
        params.BackBufferWidth = c.width;
        params.BackBufferHeight = c.height;
        ASSERT_EQ(d->Reset(&params), D3D_OK);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2060A0, 1.0f, 0);
        // A one-pixel yellow dot at (100,100) on the blue clear marks where buffer pixels land in
        // the window.
        const D3DRECT dot{100, 100, 101, 101};
        d->Clear(1, &dot, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
        ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int width = 0, height = 0;
        const std::vector<uint32_t> window = host::readPresentedWindow(width, height);
        ASSERT_EQ(width, 800);
        ASSERT_EQ(height, 600);
        // The window is read row-major, `width` pixels to a row.
        auto at = [&](int x, int y) { return window[size_t(y) * width + x]; };
        const int right = c.left + c.shownWidth - 1, bottom = c.top + c.shownHeight - 1;
        // All four corners of the shown area must be blue, so the picture reaches exactly those
        // edges and no further.
        for (const auto& corner : {std::make_pair(c.left, c.top), std::make_pair(right, c.top),
                                   std::make_pair(c.left, bottom), std::make_pair(right, bottom)})
            EXPECT_EQ(at(corner.first, corner.second), 0xFF2060A0u) << corner.first << "," << corner.second;
        // Bars exist only where the offset is nonzero; the pixel just beyond each edge of the
        // picture must be opaque black.
        if (c.top > 0) {
            EXPECT_EQ(at(400, c.top - 1), 0xFF000000u);
            EXPECT_EQ(at(400, bottom + 1), 0xFF000000u);
        }
        if (c.left > 0) {
            EXPECT_EQ(at(c.left - 1, 300), 0xFF000000u);
            EXPECT_EQ(at(right + 1, 300), 0xFF000000u);
        }
        // Only at 1:1 does the dot have one window pixel of its own, checked together with its
        // right and upper neighbours staying blue.
        if (c.shownWidth == int(c.width)) {
            EXPECT_EQ(at(c.left + 100, c.top + 100), 0xFFFFFF00u);
            EXPECT_EQ(at(c.left + 101, c.top + 100), 0xFF2060A0u);
            EXPECT_EQ(at(c.left + 100, c.top + 99), 0xFF2060A0u);
        }
    }
}

}  // namespace
