/*
 * Implements a Direct3D 8 device over an OpenGL context (GlContext). Set calls either write the
 * live state in m_state or, between BeginStateBlock and EndStateBlock, go into the StateBlock
 * being recorded; Get calls always read m_state. Resource creation and drawing are handed to
 * createTexture, drawPrimitive and the like with the device itself. Clear and Present go through
 * GlContext. Device loss is simulated through the DeviceFaults singleton, whose counters and
 * scripts Present, Reset and TestCooperativeLevel read and consume.
 */
#include "d3d_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>

#include "d3d_resources.h"
#include "device_faults.h"
#include "draw_pipeline.h"
#include "gl_context.h"
#include "state_block.h"

namespace platform {

namespace {
// The most recently constructed device; a destructor clears it only while it still points at that
// device.
D3DDevice* g_currentDevice = nullptr;

// Texture getters and setters check the stage with this; bindTexture itself does not, so its
// callers must.
bool validStage(DWORD stage) { return stage < D3D_MAX_TEXTURE_STAGES; }
}  // namespace

D3DDevice* D3DDevice::current() { return g_currentDevice; }

D3DDevice::D3DDevice(IDirect3D8* d3d, const D3DDEVICE_CREATION_PARAMETERS& creation,
                     const D3DPRESENT_PARAMETERS& params, std::shared_ptr<GlContext> gl)
    : m_d3d(d3d), m_creation(creation), m_params(params), m_gl(std::move(gl)) {
    // Holds the IDirect3D8 for the device's lifetime; the destructor's Release balances it.
    m_d3d->AddRef();
    m_state.setDefaults();
    // A newer device replaces any earlier one as current().
    g_currentDevice = this;
}

D3DDevice::~D3DDevice() {
    // Bindings are dropped first, so the textures and buffers the device holds references to are
    // released before the IDirect3D8 goes.
    releaseBindings();
    m_stateBlocks.clear();
    m_recording.reset();
    // An older device destroyed after a newer one was created leaves the newer one current.
    if (g_currentDevice == this) g_currentDevice = nullptr;
    m_d3d->Release();
}

void D3DDevice::releaseBindings() {
    // Binding nullptr releases each held reference; the stream stride and base vertex index also
    // go back to 0.
    for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) bindTexture(stage, nullptr);
    bindStream(nullptr, 0);
    bindIndices(nullptr, 0);
}

HRESULT D3DDevice::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // Only these two interfaces are offered; as in COM, a successful query adds a reference the
    // caller must release.
    if (iid == IID_IUnknown || iid == IID_IDirect3DDevice8) {
        AddRef();
        *object = static_cast<IDirect3DDevice8*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// ---------------------------------------------------------------- device life

HRESULT D3DDevice::TestCooperativeLevel() {
    // A device that is not lost answers OK without consuming any scripted answer.
    if (!m_lost) return D3D_OK;
    auto& script = DeviceFaults::instance().cooperativeScript;
    if (!script.empty()) {
        // Each call consumes one scripted answer: with {D3DERR_DEVICENOTRESET, D3D_OK}, the first
        // call reports not-reset and the second reports OK and clears m_lost.
        const HRESULT answer = script.front();
        script.pop_front();
        if (answer == D3D_OK) m_lost = false;  // the device came back by itself
        return answer;
    }
    // Unscripted, a lost device stays lost until Reset succeeds.
    return D3DERR_DEVICENOTRESET;
}

HRESULT D3DDevice::GetDirect3D(IDirect3D8** d3d) {
    if (!d3d) return D3DERR_INVALIDCALL;
    m_d3d->AddRef();
    *d3d = m_d3d;
    return D3D_OK;
}

HRESULT D3DDevice::GetDeviceCaps(D3DCAPS8* caps) {
    return m_d3d->GetDeviceCaps(m_creation.AdapterOrdinal, m_creation.DeviceType, caps);
}

HRESULT D3DDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    *params = m_creation;
    return D3D_OK;
}

HRESULT D3DDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    DeviceFaults& faults = DeviceFaults::instance();
    // Counted before any check, so tests see invalid and refused calls too.
    ++faults.resetCalls;
    if (!params) return D3DERR_INVALIDCALL;
    // The platform's rule: nothing in the default pool may survive a reset.
    if (m_defaultPoolResources > 0) return D3DERR_INVALIDCALL;
    // The default-pool check comes first, so a refusal is consumed only by an otherwise valid
    // Reset; with resetRefusals = 2 the first two such calls return DEVICELOST and the third goes
    // ahead.
    if (faults.resetRefusals > 0) {
        --faults.resetRefusals;
        return D3DERR_DEVICELOST;
    }
    // A zero dimension keeps the current one: 0x0 on an 800x600 context keeps 800x600 and skips
    // resize.
    const int width = params->BackBufferWidth ? int(params->BackBufferWidth) : m_gl->width();
    const int height = params->BackBufferHeight ? int(params->BackBufferHeight) : m_gl->height();
    // A failed resize returns before m_params or m_lost change, so the device stays as it was.
    if ((width != m_gl->width() || height != m_gl->height()) && !m_gl->resize(width, height))
        return D3DERR_NOTAVAILABLE;
    m_params = *params;
    m_lost = false;
    // A scene left open is ended, so the next Present is not rejected.
    m_inScene = false;
    // Managed resources and device state are kept across the reset; the
    // application restores its own states anyway.
    return D3D_OK;
}

HRESULT D3DDevice::Present(const RECT*, const RECT*, HWND, const void*) {
    DeviceFaults& faults = DeviceFaults::instance();
    ++faults.presentCalls;
    // While lost, every Present fails, and none of the fault counters below move.
    if (m_lost) return D3DERR_DEVICELOST;
    // presentsUntilLost is -1 when disarmed; with 2, the first two Presents count it down to 0 and
    // the third loses the device and disarms it.
    if (faults.presentsUntilLost == 0) {
        faults.presentsUntilLost = -1;
        m_lost = true;
        return D3DERR_DEVICELOST;
    }
    if (faults.presentsUntilLost > 0) --faults.presentsUntilLost;
    // A one-shot failure: returned once, then reset to S_OK.
    if (FAILED(faults.presentFailureOnce)) {
        const HRESULT failure = faults.presentFailureOnce;
        faults.presentFailureOnce = S_OK;
        return failure;
    }
    // The fault checks above run first, so a Present inside a scene still ticks the countdown even
    // though it is rejected.
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_gl->present();
    // The hook runs only after a swap that happened, with the running call count.
    if (faults.afterPresent) faults.afterPresent(faults.presentCalls);
    return D3D_OK;
}

// ---------------------------------------------------------------- resources

HRESULT D3DDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    return createTexture(*this, width, height, levels, usage, format, pool, texture);
}

HRESULT D3DDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                      IDirect3DVertexBuffer8** buffer) {
    return createVertexBuffer(*this, length, usage, fvf, pool, buffer);
}

HRESULT D3DDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     IDirect3DIndexBuffer8** buffer) {
    return createIndexBuffer(*this, length, usage, format, pool, buffer);
}

// ---------------------------------------------------------------- scene

HRESULT D3DDevice::BeginScene() {
    // Scenes do not nest; EndScene without BeginScene is likewise invalid.
    if (m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT D3DDevice::EndScene() {
    if (!m_inScene) return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

HRESULT D3DDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                         DWORD stencil) {
    // A rectangle count with no array is invalid; a count of 0 clears the whole buffer.
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    m_gl->bindBackBuffer();
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // D3DCOLOR is ARGB: 0xFF804020 gives red 0x80/255 ≈ 0.502, green 0x40/255 ≈ 0.251, blue
        // 0x20/255 ≈ 0.125 and alpha 1.0.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                     (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // Clearing ignores the drawing states: every channel and the depth buffer are written.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    if (count == 0) {
        // Scissoring is off so nothing left from earlier restricts the full clear.
        glDisable(GL_SCISSOR_TEST);
        glClear(mask);
        return D3D_OK;
    }
    glEnable(GL_SCISSOR_TEST);
    for (DWORD i = 0; i < count; ++i) {
        const D3DRECT& r = rects[i];
        // D3D rectangles count y down from the top, GL scissor y up from the bottom: height 600
        // and y1 = 100, y2 = 200 give y = 400, height 100.
        glScissor(r.x1, m_gl->height() - r.y2, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// ---------------------------------------------------------------- transforms, lights, states

HRESULT D3DDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    // transform() gives null for a state type without a slot, which makes both SetTransform and
    // GetTransform invalid.
    D3DMATRIX* slot = m_state.transform(state);
    if (!matrix || !slot) return D3DERR_INVALIDCALL;
    // While recording, the live state is left untouched, so GetTransform still returns the value
    // from before recording began.
    if (m_recording)
        m_recording->recordTransform(state, *matrix);
    else
        *slot = *matrix;
    return D3D_OK;
}

HRESULT D3DDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    const D3DMATRIX* slot = m_state.transform(state);
    if (!matrix || !slot) return D3DERR_INVALIDCALL;
    *matrix = *slot;
    return D3D_OK;
}

HRESULT D3DDevice::SetMaterial(const D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    if (m_recording)
        m_recording->recordMaterial(*material);
    else
        m_state.material = *material;
    return D3D_OK;
}

HRESULT D3DDevice::GetMaterial(D3DMATERIAL8* material) {
    if (!material) return D3DERR_INVALIDCALL;
    *material = m_state.material;
    return D3D_OK;
}

HRESULT D3DDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
    if (!light) return D3DERR_INVALIDCALL;
    if (m_recording)
        m_recording->recordLight(index, *light);
    else
        m_state.lights[index].light = *light;
    return D3D_OK;
}

HRESULT D3DDevice::GetLight(DWORD index, D3DLIGHT8* light) {
    // A light never set or enabled cannot be read.
    auto it = m_state.lights.find(index);
    if (!light || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *light = it->second.light;
    return D3D_OK;
}

HRESULT D3DDevice::LightEnable(DWORD index, BOOL enable) {
    if (m_recording) {
        m_recording->recordLightEnable(index, enable != FALSE);
        return D3D_OK;
    }
    auto it = m_state.lights.find(index);
    if (it == m_state.lights.end()) {
        // Enabling a light that was never set gives it the platform's default
        // record: a white directional light shining along +z.
        LightSlot slot;
        slot.light.Type = D3DLIGHT_DIRECTIONAL;
        slot.light.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
        slot.light.Direction = D3DVECTOR{0, 0, 1};
        it = m_state.lights.emplace(index, slot).first;
    }
    // Disabling a never-set light also creates the default record, so GetLight succeeds
    // afterwards.
    it->second.enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT D3DDevice::GetLightEnable(DWORD index, BOOL* enable) {
    auto it = m_state.lights.find(index);
    if (!enable || it == m_state.lights.end()) return D3DERR_INVALIDCALL;
    *enable = it->second.enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT D3DDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // Render states index a fixed array of D3DRS_COUNT entries.
    if (state >= D3DRS_COUNT) return D3DERR_INVALIDCALL;
    if (m_recording)
        m_recording->recordRenderState(state, value);
    else
        m_state.renderStates[state] = value;
    return D3D_OK;
}

HRESULT D3DDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state >= D3DRS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = m_state.renderStates[state];
    return D3D_OK;
}

// ---------------------------------------------------------------- state blocks

HRESULT D3DDevice::BeginStateBlock() {
    // Recordings do not nest.
    if (m_recording) return D3DERR_INVALIDCALL;
    m_recording = std::make_unique<StateBlock>();
    return D3D_OK;
}

HRESULT D3DDevice::EndStateBlock(DWORD* token) {
    if (!m_recording || !token) return D3DERR_INVALIDCALL;
    *token = m_nextStateBlock++;
    m_stateBlocks[*token] = std::move(m_recording);
    return D3D_OK;
}

HRESULT D3DDevice::ApplyStateBlock(DWORD token) {
    auto it = m_stateBlocks.find(token);
    // Applying or capturing is refused while a recording is open.
    if (m_recording || it == m_stateBlocks.end()) return D3DERR_INVALIDCALL;
    // Apply is given the whole device; capture only reads m_state.
    it->second->apply(*this);
    return D3D_OK;
}

HRESULT D3DDevice::CaptureStateBlock(DWORD token) {
    auto it = m_stateBlocks.find(token);
    if (m_recording || it == m_stateBlocks.end()) return D3DERR_INVALIDCALL;
    it->second->capture(m_state);
    return D3D_OK;
}

HRESULT D3DDevice::DeleteStateBlock(DWORD token) {
    // erase returns 0 for an unknown token, making the delete invalid.
    if (m_recording || !m_stateBlocks.erase(token)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// ---------------------------------------------------------------- textures and streams

void D3DDevice::bindTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    // Adding the new reference before releasing the old keeps a texture rebound to its own stage
    // from losing its last reference.
    if (texture) texture->AddRef();
    if (m_state.textures[stage]) m_state.textures[stage]->Release();
    m_state.textures[stage] = texture;
}

void D3DDevice::bindStream(IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (buffer) buffer->AddRef();
    if (m_state.streamSource) m_state.streamSource->Release();
    m_state.streamSource = buffer;
    // The stride is stored even when the buffer is null.
    m_state.streamStride = stride;
}

void D3DDevice::bindIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) {
    if (buffer) buffer->AddRef();
    if (m_state.indices) m_state.indices->Release();
    m_state.indices = buffer;
    m_state.baseVertexIndex = baseVertex;
}

HRESULT D3DDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
    if (!validStage(stage) || !texture) return D3DERR_INVALIDCALL;
    *texture = m_state.textures[stage];
    // The returned pointer carries a new reference the caller must release.
    if (*texture) (*texture)->AddRef();
    return D3D_OK;
}

HRESULT D3DDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
    if (!validStage(stage)) return D3DERR_INVALIDCALL;
    if (m_recording)
        m_recording->recordTexture(stage, texture);
    else
        bindTexture(stage, texture);
    return D3D_OK;
}

HRESULT D3DDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (!validStage(stage) || type >= D3DTSS_COUNT || !value) return D3DERR_INVALIDCALL;
    *value = m_state.stageStates[stage][type];
    return D3D_OK;
}

HRESULT D3DDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (!validStage(stage) || type >= D3DTSS_COUNT) return D3DERR_INVALIDCALL;
    if (m_recording)
        m_recording->recordStageState(stage, type, value);
    else
        m_state.stageStates[stage][type] = value;
    return D3D_OK;
}

HRESULT D3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    // Drawing reads the live state bound here, not any recording in progress.
    return drawPrimitive(*this, type, startVertex, primitiveCount);
}

HRESULT D3DDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                        UINT startIndex, UINT primitiveCount) {
    return drawIndexedPrimitive(*this, type, minIndex, numVertices, startIndex, primitiveCount);
}

// The handle is stored without any check.
HRESULT D3DDevice::SetVertexShader(DWORD handle) {
    if (m_recording)
        m_recording->recordVertexShader(handle);
    else
        m_state.vertexShader = handle;
    return D3D_OK;
}

HRESULT D3DDevice::GetVertexShader(DWORD* handle) {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = m_state.vertexShader;
    return D3D_OK;
}

HRESULT D3DDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
    if (stream != 0) return D3DERR_INVALIDCALL;  // one stream is all the fixed pipeline needs here
    if (m_recording)
        m_recording->recordStream(buffer, stride);
    else
        bindStream(buffer, stride);
    return D3D_OK;
}

HRESULT D3DDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
    if (stream != 0 || !buffer || !stride) return D3DERR_INVALIDCALL;
    *buffer = m_state.streamSource;
    if (*buffer) (*buffer)->AddRef();
    *stride = m_state.streamStride;
    return D3D_OK;
}

HRESULT D3DDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
    // A null buffer unbinds the indices and releases the one held.
    if (m_recording)
        m_recording->recordIndices(buffer, baseVertexIndex);
    else
        bindIndices(buffer, baseVertexIndex);
    return D3D_OK;
}

HRESULT D3DDevice::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) {
    if (!buffer || !baseVertexIndex) return D3DERR_INVALIDCALL;
    *buffer = m_state.indices;
    if (*buffer) (*buffer)->AddRef();
    *baseVertexIndex = m_state.baseVertexIndex;
    return D3D_OK;
}

}  // namespace platform
