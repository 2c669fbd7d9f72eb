// Opening an FFmpeg decoder for one of a file's streams, with what FFmpeg
// says meanwhile put to the file. Shared by the video decoder and the sound
// renderer. Internal to the layer.
#pragma once

#include <string>

struct AVCodec;
struct AVCodecContext;

namespace platform {

class MediaLog;

// Decoders open on the graph's thread as it connects the stream, where no
// file streams: what FFmpeg says meanwhile is held back. When the decoder
// opens, it is said of the file once the file plays, as on the streaming
// thread that decodes afterwards; when it does not, it is the refusal's
// reason, left in `refusal` (empty when FFmpeg said nothing) for the caller
// to say as the stream's loss deserves. True when it opened.
bool openDecoder(AVCodecContext* context, const AVCodec* codec, MediaLog* log, std::string& refusal);

}  // namespace platform
