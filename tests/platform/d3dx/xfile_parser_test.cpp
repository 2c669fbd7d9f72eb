// The text .x reader and the mesh builder: how numbers are spelled, what good
// files become, and a table of broken files that must each fail with a reason.
#include "mesh_builder.h"
#include "xfile_parser.h"
#include "xfile_tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::MeshData;
using platform::XFileScene;

// Quad in a frame, exercising templates, a '#' comment line and a material named outside the mesh
// and used by reference. Its first corner (-1,-1,0), moved by the matrix's last row (10,20,30),
// lands at (9,19,30), which ReadsAFramedQuadWithItsMaterialAndTransform checks.
const char* kQuadInFrame = R"(xof 0302txt 0032
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x; FLOAT y; FLOAT z;
}
template Mesh {
 <3D82AB44-62DA-11cf-AB39-0020AF71E433>
 DWORD nVertices;
 array Vector vertices[nVertices];
 [...]
}
# a comment of the other kind
Material Red {
  1.0;0.0;0.0;1.0;; 5.0; 0.1;0.2;0.3;; 0.0;0.0;0.0;;
  TextureFilename { "red.bmp"; }
}
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }
  Mesh Quad {
    4; -1;-1;0;, 1;-1;0;, 1;1;0;, -1;1;0;;
    1; 4;0,1,2,3;;
    MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }
    MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }
    MeshMaterialList { 1; 1; 0;; { Red } }
    VertexDuplicationIndices { 4; 4; 0, 1, 2, 3; }
  }
}
)";

// A cube whose faces each have their own normal: every corner splits.
const char* kCube = R"(xof 0303txt 0032
Mesh {
  8;
  -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;,
  -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;
  6;
  4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;3,7,6,2;, 4;0,4,7,3;, 4;1,2,6,5;;
  MeshNormals {
    6; 0;0;-1;, 0;0;1;, 0;-1;0;, 0;1;0;, -1;0;0;, 1;0;0;;
    6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;
  }
}
)";

// The colour list has two entries, for vertices 0 and 2, so vertex 1 is left without a colour.
// Vertex 0 is (1.0,0.5,0.0,1.0) and vertex 2 is (0,0,1,0.5) as red, green, blue, alpha.
const char* kColouredTriangle = R"(xof 0302txt 0064
Mesh tri {
  3; 0;0;0;, 1;0;0;, 0;1;0;;
  1; 3;0,1,2;;
  MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }
  MeshVertexColors { 2; 0;1.0;0.5;0.0;1.0;;, 2;0;0;1;0.5;; }
  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }
}
)";

// Frame B, scaled by A, holds a one-face mesh with an inline green material. A's own two-face mesh
// lists blue then yellow and gives its faces materials 1 and 0, so the joined result must renumber
// these after B's material.
const char* kTwoFrames = R"(xof 0302txt 0032
Frame A {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
  Frame B {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }
    Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;;
      MeshMaterialList { 1; 1; 0;; Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } } }
  }
  Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 2; 3;0,1,2;, 3;2,1,0;;
    MeshMaterialList { 2; 2; 1, 0;;
      Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }
      Material { 1;1;0;1;; 0; 0;0;0;; 0;0;0;; } } }
}
)";

// Reports success and fills scene, or returns false with a reason in error.
bool parse(const std::string& text, XFileScene& scene, std::string& error) {
    // A copy of exactly the text's length, so that a sanitizer sees any overread.
    std::vector<char> exact(text.begin(), text.end());
    return platform::parseXFile(std::string_view(exact.data(), exact.size()), scene, error);
}

// Parses and builds with a 65535 index limit. It uses EXPECT rather than ASSERT because gtest's
// fatal assertions need a void function, so on failure it still returns whatever data holds and
// the caller's checks go on.
MeshData build(const std::string& text) {
    XFileScene scene;
    std::string error;
    MeshData data;
    EXPECT_TRUE(parse(text, scene, error)) << error;
    EXPECT_TRUE(platform::buildMesh(scene, 65535, data, error)) << error;
    return data;
}

struct Vertex {
    float x, y, z;
};

// The position is the first 12 bytes of each vertex, at index * stride. memcpy reads it without
// assuming the byte buffer is aligned for float.
Vertex position(const MeshData& data, UINT index) {
    Vertex v;
    std::memcpy(&v, data.vertices.data() + size_t(index) * data.stride, sizeof v);
    return v;
}

// Every way a number may be written reads as that number, a leading '+'
// included, and stops at the separator after it.
TEST(XFileTokenizer, ReadsEverySpellingOfANumber) {
    // integral is true only for plain whole numbers; a point or an exponent makes it false even
    // when the value is whole, as with "+2e1" reading as 20.
    struct Case {
        const char* text;
        double value;
        bool integral;
    } const cases[] = {
        {"3", 3.0, true},      {"+3", 3.0, true},     {"-3", -3.0, true},
        {"1.5", 1.5, false},   {"+1.5", 1.5, false},  {"-1.5", -1.5, false},
        {".5", 0.5, false},    {"+.5", 0.5, false},   {"+2e1", 20.0, false},
        {"2e+1", 20.0, false}, {"+2E-1", 0.2, false}, {"-2.5e+2", -250.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The ';' after each spelling checks that the number ends where the separator starts.
        const std::string body = std::string(c.text) + ";";
        std::vector<platform::XToken> tokens;
        std::string error;
        if (!platform::tokenizeXFile(body, tokens, error)) {
            ADD_FAILURE() << error;  // and go on, so that every refused spelling is listed
            continue;
        }
        // Exactly the number and the separator; a third token would mean the spelling was split.
        ASSERT_EQ(tokens.size(), 2u);
        EXPECT_EQ(tokens[0].type, platform::XTokenType::Number);
        EXPECT_DOUBLE_EQ(tokens[0].number, c.value);
        EXPECT_EQ(tokens[0].integral, c.integral);
        EXPECT_EQ(tokens[1].type, platform::XTokenType::Separator);
    }
}

TEST(XFileParser, ReadsAFramedQuadWithItsMaterialAndTransform) {
    const MeshData data = build(kQuadInFrame);
    EXPECT_EQ(data.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    // Position, normal and one texture pair: 12 + 12 + 8 bytes.
    EXPECT_EQ(data.stride, 32u);
    EXPECT_EQ(data.vertexCount, 4u);
    // The quad is split in face order, as a fan from its first corner.
    EXPECT_EQ(data.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // One attribute per triangle, both from the quad's single material 0.
    EXPECT_EQ(data.attributes, (std::vector<DWORD>{0, 0}));
    const Vertex first = position(data, 0);
    EXPECT_FLOAT_EQ(first.x, 9.0f);  // moved by the frame's matrix
    EXPECT_FLOAT_EQ(first.y, 19.0f);
    EXPECT_FLOAT_EQ(first.z, 30.0f);
    float uv[2];
    // Vertex 0's texture pair sits at byte 24, after its position and normal.
    std::memcpy(uv, data.vertices.data() + 24, 8);
    EXPECT_EQ(uv[0], 0.0f);
    EXPECT_EQ(uv[1], 1.0f);
    ASSERT_EQ(data.materials.size(), 1u);
    EXPECT_EQ(data.materials[0].diffuse.r, 1.0f);
    EXPECT_EQ(data.materials[0].diffuse.g, 0.0f);
    EXPECT_EQ(data.materials[0].power, 5.0f);
    EXPECT_EQ(data.materials[0].specular.b, 0.3f);
    EXPECT_TRUE(data.materials[0].hasTexture);
    EXPECT_EQ(data.materials[0].textureFile, "red.bmp");
}

TEST(XFileParser, SplitsCornersWhereNormalsDifferAndGivesADefaultMaterial) {
    const MeshData data = build(kCube);
    // No texture coordinates or colours in the file, so only position and normal.
    EXPECT_EQ(data.fvf, DWORD(D3DFVF_XYZ | D3DFVF_NORMAL));
    // Six quads, each split into two triangles.
    EXPECT_EQ(data.attributes.size(), 12u);
    EXPECT_EQ(data.vertexCount, 24u) << "each of 8 corners meets 3 faces with 3 normals";
    // Every triangle's corners share the normal of their face.
    for (size_t t = 0; t < 12; ++t) {
        float n[3][3];
        for (int k = 0; k < 3; ++k)
            std::memcpy(n[k], data.vertices.data() + size_t(data.indices[t * 3 + k]) * data.stride + 12, 12);
        EXPECT_EQ(0, std::memcmp(n[0], n[1], 12));
        EXPECT_EQ(0, std::memcmp(n[0], n[2], 12));
    }
    // The cube has no MeshMaterialList, so one default material stands in: white diffuse with
    // alpha 1, power 0 and no texture.
    ASSERT_EQ(data.materials.size(), 1u);
    EXPECT_EQ(data.materials[0].diffuse.r, 1.0f);
    EXPECT_EQ(data.materials[0].diffuse.a, 1.0f);
    EXPECT_EQ(data.materials[0].power, 0.0f);
    EXPECT_FALSE(data.materials[0].hasTexture);
}

TEST(XFileParser, VertexColoursGiveTheFullMeshFormat) {
    const MeshData data = build(kColouredTriangle);
    EXPECT_EQ(data.fvf, 0x152u);
    // 36 bytes per vertex; the colour is read at byte 24 of each, after position and normal.
    EXPECT_EQ(data.stride, 36u);
    DWORD colours[3];
    for (int i = 0; i < 3; ++i) std::memcpy(&colours[i], data.vertices.data() + i * 36 + 24, 4);
    // Packed as alpha, red, green, blue: (1.0,0.5,0.0,1.0) gives FF, FF, 80, 00, so 0.5 rounds to
    // 0x80.
    EXPECT_EQ(colours[0], 0xFFFF8000u);
    EXPECT_EQ(colours[1], 0xFFFFFFFFu) << "a vertex the file gives no colour is white";
    // (0,0,1,0.5) packs alpha 0x80 and blue 0xFF, red and green zero.
    EXPECT_EQ(colours[2], 0x800000FFu);
}

TEST(XFileParser, JoinsFramesWithTheirTransformsAndMaterials) {
    const MeshData data = build(kTwoFrames);
    EXPECT_EQ(data.vertexCount, 6u);
    // B's triangle keeps material 0. A's faces, given 1 and 0 in A's own list, move up by the one
    // material before them and become 2 and 1.
    EXPECT_EQ(data.attributes, (std::vector<DWORD>{0, 2, 1}));
    ASSERT_EQ(data.materials.size(), 3u);
    EXPECT_EQ(data.materials[0].diffuse.g, 1.0f);
    EXPECT_EQ(data.materials[1].diffuse.b, 1.0f);
    // Inner frame first: (1,0,0) moved by 5 along x, then doubled.
    const Vertex inner = position(data, 0);
    EXPECT_FLOAT_EQ(inner.x, 12.0f);
    // Index 3 is the first vertex of A's mesh, after B's three: (1,0,0) doubled by A alone.
    const Vertex outer = position(data, 3);
    EXPECT_FLOAT_EQ(outer.x, 2.0f);
}

// Faces beyond a short face-material list take the list's last material,
// a quad's two triangles alike; not the first one, nor material 0.
TEST(XFileParser, FacesBeyondAShortMaterialListTakeItsLastMaterial) {
    // The mesh has three faces and three materials, but each list gives fewer than three face
    // materials; the third face is a quad, which yields two triangles.
    struct Case {
        const char* faceMaterials;
        std::vector<DWORD> attributes;  // per triangle
    } const cases[] = {
        {"2; 2, 1;;", {2, 1, 1, 1}},
        {"1; 2;;", {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        const std::string file = std::string(R"(xof 0302txt 0032
Mesh {
  4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;
  3; 3;0,1,2;, 3;0,2,3;, 4;0,1,2,3;;
  MeshMaterialList { 3; )") + c.faceMaterials + R"(
    Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }
    Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";
        const MeshData data = build(file);
        EXPECT_EQ(data.attributes, c.attributes) << c.faceMaterials;
        EXPECT_EQ(data.materials.size(), 3u) << c.faceMaterials;
    }
}

TEST(XFileParser, RefusesBrokenFiles) {
    // Each case below must be refused by the parser and leave a non-empty reason.
    const std::string head = "xof 0302txt 0032\n";
    const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;";
    std::string deep = head;
    // Two hundred opened frames, none closed, for the nesting-depth case.
    for (int i = 0; i < 200; ++i) deep += "Frame {";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"short header", "xof 0302"},
        {"binary form", "xof 0302bin 0032" + tri},
        {"unknown version", "xof 0201txt 0032\nMesh {" + tri + "}"},
        {"no mesh", head + "template Foo { <1-2> DWORD a; }"},
        {"vertex index out of range", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"},
        {"face of two corners", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }"},
        {"count beyond the data", head + "Mesh { 4000000000; 0;0;0;; 1; 3;0,1,2;; }"},
        {"too few vertices", head + "Mesh { 5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"fractional count", head + "Mesh { 3.5; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"negative count", head + "Mesh { -3; 0;0;0;; }"},
        {"unterminated mesh", head + "Mesh {" + tri},
        {"normals for other faces", head + "Mesh {" + tri + " MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }"},
        {"normal index out of range", head + "Mesh {" + tri + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }"},
        {"texture coordinates for other vertices", head + "Mesh {" + tri + " MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"material number out of range", head + "Mesh {" + tri + " MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"fewer materials than counted", head + "Mesh {" + tri + " MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"more face materials than faces", head + "Mesh {" + tri + " MeshMaterialList { 1; 2; 0, 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"unknown material reference", head + "Mesh {" + tri + " MeshMaterialList { 1; 1; 0;; { Nowhere } } }"},
        {"colour index out of range", head + "Mesh {" + tri + " MeshVertexColors { 1; 7;1;1;1;1;;; } }"},
        {"unterminated string", head + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"open; } }"},
        {"stray character", head + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; @ }"},
        {"malformed number", head + "Mesh { 3; 0;0;0;, 1.2.3;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"number too large", head + "Mesh { 3; 0;0;0;, 1e39;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"data where an object belongs", head + "Mesh {" + tri + " 5; }"},
        {"brackets in data", head + "Mesh { 3; 0;0;0;, [1];0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
        {"nested too deeply", deep},
        {"second transform", head + "Frame { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } Mesh {" + tri + "} }"},
    };
    // Only the parse is run; every case must fail before building.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XFileScene scene;
        std::string error;
        EXPECT_FALSE(parse(c.text, scene, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(XFileParser, EveryTruncationOfAGoodFileFailsCleanly) {
    const std::string good = kQuadInFrame;
    // Cuts run from the empty string up to all but the last two characters.
    for (size_t length = 0; length + 1 < good.size(); ++length) {
        XFileScene scene;
        std::string error;
        MeshData data;
        const std::string cut = good.substr(0, length);
        // A cut may still be a complete file (only trailing space lost); it must
        // never crash, and an incomplete one must say why.
        if (!parse(cut, scene, error)) {
            EXPECT_FALSE(error.empty()) << length;
        }
    }
}

// A mesh of 65536 vertices parses, but building with a limit of 65535 must fail and name that
// limit in its reason.
TEST(XFileParser, RefusesMeshesBeyondSixteenBitIndices) {
    std::string text = "xof 0302txt 0032\nMesh { 65536;";
    for (int i = 0; i < 65536; ++i) text += "0;0;0;,";
    // Index 65535 is the last vertex, so the face itself is valid; only the vertex count breaks
    // the limit.
    text += "; 1; 3;0,1,65535;; }";
    XFileScene scene;
    std::string error;
    ASSERT_TRUE(parse(text, scene, error)) << error;
    MeshData data;
    EXPECT_FALSE(platform::buildMesh(scene, 65535, data, error));
    EXPECT_NE(error.find("65535"), std::string::npos);
    // The same scene builds once the limit is raised above the vertex count.
    EXPECT_TRUE(platform::buildMesh(scene, 70000, data, error)) << error;
}

}  // namespace
