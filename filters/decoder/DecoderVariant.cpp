/*
 * Defines the two variant tables that the filter's code takes its behaviour from; a build binds
 * one of them. Each field changes one behaviour of the shared code, such as the media types
 * offered, how pictures are hidden after a seek, how flushing runs and where Stop rewinds. Fields
 * are read as given: an empty or 0 entry in a list is skipped by the code that reads it.
 */
#include "DecoderVariant.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace decoder {

const DecoderVariant kTsavrin{
    .name = "tsavrin",
    .clsid = "{C559CACB-ED21-43B3-9F0E-30DBABE7B573}",
    .templateName = "KESTRANE AVCHD Decoder",
    .setupName = "KESTRANE AVCHD Decoder",
    .extensions = {"ts", "m2ts"},
    .containerNameTexts = {"ts", "m2ts"},
    .errorBase = 0x80110016,
    .tuneDecoders = true,
    .decoderThreads = 4,
    .deinterlaceFilter = "pp=fd",
    .videoMediaTypeCount = 6,
    .audioFirstOfferCbSize18 = false,
    .subtractFirstTimeStamp = true,
    .stopAtLoad = false,
    .clampBaseOfItsOwn = false,
    .keyPictureRule = KeyPictureRule::CountIntraAndPredicted,
    .qualityDrops = true,
    .directSeekCodecs = {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264},
    .seekToZeroSleepMs = 100,
    .primeOnFirstSeek = false,
    .seekFallbackOnZeroTarget = false,
    .keyPictureOnZeroTarget = true,
    .pinFlushEvents = false,
    .demuxFlushesVideo = false,
    .demuxFlushSleepMs = 50,
    .rewind = RewindMode::ByteZero,
};

// The mov/mp4 table offers only the three VIDEOINFOHEADER types; its second container-name text is
// empty and so unused, and isDirectSeekCodec skips its two 0 codec entries. It primes on the first
// seek, lets each pin flush itself with its own event and rewinds Stop to time 0.
const DecoderVariant kMovandel{
    .name = "movandel",
    .clsid = "{F5823DF3-EB49-4FB3-BC21-CEBCCF7C789B}",
    .templateName = "VIVOrazizu",
    .setupName = "Kestranesoft VIVOrazizu",
    .extensions = {"mov", "mp4"},
    .containerNameTexts = {"mov", ""},
    .errorBase = 0x8011000C,
    .tuneDecoders = false,
    .decoderThreads = 4,
    .deinterlaceFilter = "",
    .videoMediaTypeCount = 3,
    .audioFirstOfferCbSize18 = true,
    .subtractFirstTimeStamp = false,
    .stopAtLoad = true,
    .clampBaseOfItsOwn = true,
    .keyPictureRule = KeyPictureRule::KeyFrame,
    .qualityDrops = false,
    .directSeekCodecs = {AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, 0, 0},
    .seekToZeroSleepMs = 0,
    .primeOnFirstSeek = true,
    .seekFallbackOnZeroTarget = true,
    .keyPictureOnZeroTarget = false,
    .pinFlushEvents = true,
    .demuxFlushesVideo = true,
    .demuxFlushSleepMs = 0,
    .rewind = RewindMode::TimeZero,
};

} // namespace decoder
