// PNG and JPEG through their libraries, the choice of reader by content, and
// damaged files of each kind.
#include "image_file.h"

#include "test_env.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include <jpeglib.h>

namespace {

using platform::decodeImage;

// Packs each 0xAARRGGBB texel into bytes from low to high, that is B, G, R and then A only when
// alpha is set, to match PNG_FORMAT_BGRA or BGR: 0xFF102030 becomes 30 20 10 FF. The memset zeroes
// the png_image before version is set, as libpng's simplified API requires.
std::string encodePng(int width, int height, const std::vector<uint32_t>& texels, bool alpha) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    std::vector<uint8_t> pixels;
    for (uint32_t t : texels) {
        pixels.push_back(uint8_t(t));
        pixels.push_back(uint8_t(t >> 8));
        pixels.push_back(uint8_t(t >> 16));
        if (alpha) pixels.push_back(uint8_t(t >> 24));
    }
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only reports the size needed; the second writes into a
    // string of that size, and resize trims it to the size actually written. A row stride of 0
    // lets libpng work the stride out from the width and format.
    png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
    out.resize(size);
    return out;
}

// Writes one flat colour, read as 0xRRGGBB (0xC08040 gives R C0, G 80, B 40), through libjpeg into
// a memory buffer that jpeg_mem_dest allocates.
std::string encodeJpeg(int width, int height, uint32_t colour) {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it has to come after that field is set.
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 95, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) {
        row.push_back(uint8_t(colour >> 16));
        row.push_back(uint8_t(colour >> 8));
        row.push_back(uint8_t(colour));
    }
    // The same row is handed over for every scanline until libjpeg has taken image_height rows.
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&jpeg, rows, 1);
    }
    jpeg_finish_compress(&jpeg);
    // The bytes are copied out before the compressor is destroyed, and the buffer libjpeg
    // allocated is then freed with free.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&jpeg);
    std::free(buffer);
    return out;
}

// Where a JPEG's entropy-coded data starts: after its start-of-scan segment.
size_t scanDataStart(const std::string& jpeg) {
    // After the FF DA marker, two big-endian bytes give the segment length, which counts those two
    // bytes but not the marker. A marker at 600 with a length of 12 puts the scan at 614. With no
    // marker the whole size is returned, so the cases built from it stay in range.
    const size_t marker = jpeg.find("\xFF\xDA");
    EXPECT_NE(marker, std::string::npos);
    if (marker == std::string::npos) return jpeg.size();
    const size_t length = size_t(uint8_t(jpeg[marker + 2])) << 8 | uint8_t(jpeg[marker + 3]);
    return marker + 2 + length;
}

// Takes the string by value, so the insert changes a copy and the undamaged original stays
// available to the other cases.
std::string inserted(std::string bytes, size_t at, const std::string& extra) {
    return bytes.insert(at, extra);
}

platform::DecodeResult decode(const std::string& bytes) {
    return decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// As 0xAARRGGBB: an opaque colour, half-transparent white, fully transparent black and opaque
// green.
const std::vector<uint32_t> kTexels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFF00FF00};

TEST(ImageCodecs, PngKeepsAlphaOnlyWhenTheFileHasIt) {
    const auto withAlpha = decode(encodePng(2, 2, kTexels, true));
    ASSERT_TRUE(withAlpha.ok) << withAlpha.error;
    EXPECT_TRUE(withAlpha.image.hasAlpha);
    EXPECT_EQ(withAlpha.image.texels, kTexels);

    // Without alpha the encoder drops the top byte, so 0xFF102030 reads back as 0x00102030, and
    // the transparent black texel reads as 0.
    const auto opaque = decode(encodePng(2, 2, kTexels, false));
    ASSERT_TRUE(opaque.ok) << opaque.error;
    EXPECT_FALSE(opaque.image.hasAlpha);
    EXPECT_EQ(opaque.image.at(0, 0), 0x00102030u);
    EXPECT_EQ(opaque.image.at(0, 1), 0x00000000u) << "black without alpha is the value 0";
}

TEST(ImageCodecs, JpegDecodesWithAZeroFourthByte) {
    const auto result = decode(encodeJpeg(16, 8, 0xC08040));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.image.width, 16);
    EXPECT_EQ(result.image.height, 8);
    EXPECT_FALSE(result.image.hasAlpha);
    // JPEG is lossy, so each channel is allowed to differ by up to 3; the top byte has to be
    // exactly 0 because JPEG carries no alpha.
    const uint32_t texel = result.image.at(5, 5);
    EXPECT_EQ(texel >> 24, 0u);
    EXPECT_NEAR(int((texel >> 16) & 0xFF), 0xC0, 3);
    EXPECT_NEAR(int((texel >> 8) & 0xFF), 0x80, 3);
    EXPECT_NEAR(int(texel & 0xFF), 0x40, 3);
}

TEST(ImageCodecs, DamagedFilesOfEveryKindFail) {
    const std::string png = encodePng(2, 2, kTexels, true);
    const std::string jpeg = encodeJpeg(16, 16, 0x808080);
    std::string badCrc = png;
    // After the 8-byte signature and the 8 bytes of IHDR length and type, the width sits at bytes
    // 16 to 19 and the height at 20 to 23.
    badCrc[20] ^= 0x55;  // inside the header chunk, so its checksum fails
    std::string giantPng = png;
    // The width becomes at least 0x7F000000, that is 2130706432 pixels.
    giantPng[16] = 0x7F;  // the width's top byte: far beyond any accepted size
    // Twenty bytes hold the start marker and only part of the header segments, with no scan.
    std::string jpegNoData = jpeg.substr(0, 20);
    // Damage inside the scan is no fatal error to libjpeg: it warns and makes
    // up the pixels. A larger image gives the scan room to damage.
    const std::string scanned = encodeJpeg(64, 64, 0x808080);
    // The last two bytes are the end-of-image marker FF D9, so scanEnd is where that marker
    // starts, and midScan lies halfway between it and the scan start.
    const size_t scan = scanDataStart(scanned), scanEnd = scanned.size() - 2;  // before the end marker
    const size_t midScan = scan + (scanEnd - scan) / 2;
    // Checking that the undamaged image reads shows that each failure below comes from its damage.
    ASSERT_TRUE(decode(scanned).ok) << "undamaged, it reads";
    const char* corrupt = "corrupt or truncated JPEG data";
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason = nullptr;  // a part of the error, where one reason is expected
    } cases[] = {
        {"empty", ""},
        {"unknown kind", "GIF89a...."},
        {"PNG signature only", png.substr(0, 8)},
        {"PNG cut in half", png.substr(0, png.size() / 2)},
        {"PNG with a bad checksum", badCrc},
        {"PNG claiming a giant size", giantPng},
        {"JPEG marker only", jpeg.substr(0, 3)},
        {"JPEG header only", jpegNoData},
        {"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2)},
        {"JPEG cut inside its scan", scanned.substr(0, midScan), corrupt},
        {"JPEG with a restart marker inside its scan", inserted(scanned, midScan, "\xFF\xD3"), corrupt},
        // The table after the damage is fatal too: the damage is what is reported.
        {"JPEG with a table marker inside its scan", inserted(scanned, midScan, "\xFF\xC4"), corrupt},
        // Only found once the scan is done, while reading on to the end marker.
        {"JPEG with stray bytes after its scan", inserted(scanned, scanEnd, std::string(16, 'U')), corrupt},
    };
    // Copying into a vector of exactly the case's size gives the decoder a buffer with nothing
    // past its end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.end());
        const auto result = decodeImage(exact.data(), exact.size());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        // Only cases that name a reason check the error text; every other case only needs a
        // non-empty error.
        if (c.reason) {
            EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        }
    }
}

TEST(ImageCodecs, FilesAreFoundThroughThePathMapping) {
    const std::string path = testenv::outputPath("Image_Mapping.png");
    // The file is written under one name; the lookup below uses a backslash and a different case.
    std::ofstream(path, std::ios::binary) << encodePng(2, 2, kTexels, true);
    const std::string folder = path.substr(0, path.rfind('/'));
    // Backslashes and another case still find the file.
    const std::string asWritten = folder + "\\image_MAPPING.PNG";
    const auto result = platform::loadImageFile(asWritten.c_str());
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.image.texels, kTexels);
    EXPECT_FALSE(platform::loadImageFile((folder + "/missing.bmp").c_str()).ok);
}

}  // namespace
