/*
 * Opens an FFmpeg decoder while its error lines are held back; on failure the first becomes the
 * refusal, on success it waits for playback.
 */
#include "dshow_decoder_open.h"

#include "dshow_media_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform {

bool openDecoder(AVCodecContext* context, const AVCodec* codec, MediaLog* log, std::string& refusal) {
    MediaLogOpening opening(log);
    if (avcodec_open2(context, codec, nullptr) < 0) {
        refusal = opening.held();
        return false;
    }
    opening.opened();
    return true;
}

}  // namespace platform
