// Small AVI files for the video tests: uncompressed 24-bit video (rows
// bottom-up, or top-down on request), MPEG-4 Visual video or none, and optional
// 16-bit PCM sound, with an index, written the way common AVI writers lay
// them out. A clip that cannot be made as asked (no MPEG-4 Visual encoder in
// this FFmpeg) throws std::runtime_error saying why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace avitest {

struct Bgr {
    uint8_t b, g, r;
};

// What a clip holds, for buildAvi to write.
struct AviClip {
    int width = 16;
    int height = 12;
    int frames = 5;
    int fps = 25;
    bool topDown = false;   // negative biHeight, rows stored top-down
    bool withVideo = true;  // false: the sound alone, as stream 0
    bool withSound = true;  // a mono 16-bit PCM sine as the second stream
    bool soundFirst = false;  // the sound as stream 0 and the video as stream 1
    // The pictures compressed with FFmpeg's MPEG-4 Visual encoder ('FMP4',
    // '00dc' chunks), a key frame every `keyInterval` frames: what a clip
    // made by a common encoder holds, and what the probe of a file decodes.
    bool mpeg4 = false;
    int keyInterval = 5;
    // Non-empty: the video stream's four-character code in its header and its
    // format, in place of the pictures' own ("DIB " / BI_RGB, "FMP4").
    std::string fourcc;
    int soundRate = 22050;
    double soundSeconds = -1;  // < 0: as long as the video
    // Colour of pixel (x, y) of frame `frame`, y = 0 the picture's top row.
    std::function<Bgr(int frame, int x, int y)> pixel;
};

// The picture every frame shows unless its clip's `pixel` says otherwise: pixel (0, 0)
// carries the frame number in blue, pixel (2, 1) is (B, G, R) = (10, 20, 30),
// everything else a gradient.
Bgr defaultPixel(int frame, int x, int y);

std::vector<uint8_t> buildAvi(const AviClip& clip);
// Writes the bytes to a scratch file named `name`; returns its path.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::string writeAvi(const std::string& name, const AviClip& clip);

}  // namespace avitest
