/*
 * Sets up a device state with its defaults and maps a transform type to the matrix it names.
 * setDefaults zeroes every render and stage state and then writes the nonzero defaults, so any
 * state left out of its list reads 0. transform returns a pointer into the state itself, which
 * state blocks use both to read and to write matrices.
 */
#include "device_state.h"

namespace platform {

// All sixteen entries are value-initialised to zero, then the diagonal is set to 1.
D3DMATRIX identityMatrix() {
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

void DeviceState::setDefaults() {
    // Zeroing first means every render state not named below starts at 0.
    for (DWORD& value : renderStates) value = 0;
    renderStates[D3DRS_ZENABLE] = D3DZB_TRUE;  // on, since the device has an auto depth buffer
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates[D3DRS_ALPHATESTENABLE] = FALSE;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAREF] = 0;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_ALPHABLENDENABLE] = FALSE;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_AMBIENT] = 0;
    renderStates[D3DRS_COLORVERTEX] = TRUE;
    renderStates[D3DRS_NORMALIZENORMALS] = FALSE;
    renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    renderStates[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;

    // Stage 0 modulates texture colour with the current colour and takes its alpha from the
    // texture; every later stage starts disabled, so by default only stage 0 contributes.
    for (DWORD stage = 0; stage < D3D_MAX_TEXTURE_STAGES; ++stage) {
        DWORD* s = stageStates[stage];
        for (DWORD i = 0; i < D3DTSS_COUNT; ++i) s[i] = 0;
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads its own coordinate set by default: stage 2 uses texture coordinates 2.
        s[D3DTSS_TEXCOORDINDEX] = stage;
        s[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        s[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        s[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        textureMatrix[stage] = identityMatrix();
    }
    // Lights are removed rather than disabled, and the material becomes all zeros; the textures,
    // streamSource and indices pointers are not touched here.
    world = view = projection = identityMatrix();
    lights.clear();
    material = D3DMATERIAL8{};
    vertexShader = 0;
    streamStride = 0;
    baseVertexIndex = 0;
}

// Texture transforms are found by their offset from D3DTS_TEXTURE0, so D3DTS_TEXTURE0 + 3 gives
// textureMatrix[3]. A type at or past D3DTS_TEXTURE0 + D3D_MAX_TEXTURE_STAGES, or any other
// unlisted type, gives null.
D3DMATRIX* DeviceState::transform(DWORD type) {
    switch (type) {
        case D3DTS_WORLD: return &world;
        case D3DTS_VIEW: return &view;
        case D3DTS_PROJECTION: return &projection;
        default:
            if (type >= D3DTS_TEXTURE0 && type < D3DTS_TEXTURE0 + D3D_MAX_TEXTURE_STAGES)
                return &textureMatrix[type - D3DTS_TEXTURE0];
            return nullptr;
    }
}

// Reuses the non-const lookup and returns its result as const again, so nothing is written through
// it.
const D3DMATRIX* DeviceState::transform(DWORD type) const {
    return const_cast<DeviceState*>(this)->transform(type);
}

}  // namespace platform
