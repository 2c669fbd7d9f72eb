// Decoding a flexible vertex format: where each component lies and which formats
// the layer refuses. The texture-coordinate count has four bits in the
// format but at most eight sets exist; both sides of that edge are here.
#include "fvf_layout.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using platform::describeFvf;
using platform::FvfLayout;

constexpr DWORD texSets(DWORD count) { return count << platform::kFvfTexCountShift; }

std::string hex(DWORD fvf) {
    std::ostringstream out;
    out << "0x" << std::hex << fvf;
    return out.str();
}

TEST(FvfLayout, DescribesEachPartAndRefusesWhatTheFixedPipelineCannotHave) {
    struct Layout {
        DWORD fvf;
        UINT stride;
        int normal, diffuse, specular, texCoord0;
        UINT texCoordSets;
    };
    const Layout accepted[] = {
        // The game's formats: mesh, billboard and screen vertices.
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | texSets(1), 36, 12, 24, -1, 28, 1},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | texSets(1), 24, -1, 12, -1, 16, 1},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | texSets(1), 28, -1, 16, -1, 20, 1},
        {D3DFVF_XYZ, 12, -1, -1, -1, -1, 0},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 20, -1, 12, 16, -1, 0},
        // Eight sets, the most a vertex has: 8 bytes each, after the colours.
        {D3DFVF_XYZ | texSets(8), 12 + 8 * 8, -1, -1, -1, 12, 8},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | texSets(8), 24 + 8 * 8, -1, 16, 20, 24, 8},
    };
    for (const Layout& c : accepted) {
        SCOPED_TRACE(hex(c.fvf));
        const FvfLayout layout = describeFvf(c.fvf);
        ASSERT_TRUE(layout.valid);
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.normal, c.normal);
        EXPECT_EQ(layout.diffuse, c.diffuse);
        EXPECT_EQ(layout.specular, c.specular);
        EXPECT_EQ(layout.texCoord0, c.texCoord0);
        EXPECT_EQ(layout.texCoordSets, c.texCoordSets);
        EXPECT_EQ(layout.pretransformed, (c.fvf & platform::kFvfPositionMask) == D3DFVF_XYZRHW);
    }

    const DWORD refused[] = {
        // Nine sets and more fit the count's four bits, but no vertex has them.
        D3DFVF_XYZ | texSets(9),
        D3DFVF_XYZRHW | D3DFVF_DIFFUSE | texSets(15),
        // No position, a blended position, a screen vertex with a normal, a point size.
        D3DFVF_DIFFUSE | texSets(1),
        0x006,
        D3DFVF_XYZRHW | D3DFVF_NORMAL,
        D3DFVF_XYZ | 0x020,
    };
    for (const DWORD fvf : refused) EXPECT_FALSE(describeFvf(fvf).valid) << hex(fvf);
}

}  // namespace
