// The two builds of the decoder filter differ only in the values of this table: Tsavrin plays
// transport streams (.ts, .m2ts), Movandel QuickTime and MP4 files (.mov, .mp4). The filter's
// code takes its behaviour from the table; each plug-in binds one table at build time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace decoder {

// Failures that Load and the stream-information queries report in the filter's own facility.
enum class DecoderError {
    ContainerName,  // the container-name test fails
    StreamInfo,     // reading the stream information fails
    AudioOpen,      // the audio decoder cannot be opened
    NoVideo,        // no video stream, or its decoder cannot be opened
    OpenFailed,     // the container cannot be opened
    NoVideoDecoder, // no decoder exists for the video codec
    NoAudioDecoder, // no decoder exists for the audio codec
    NotLoaded,      // a stream-information query before a file is loaded
    NoFileName,     // GetCurFile while no file name is stored
    PinConnected,   // Load while a pin of the loaded file is connected
};

// After a seek the video pin hides pictures until a clean run has begun.
enum class KeyPictureRule {
    CountIntraAndPredicted, // drop all but I and P pictures, and the first three I or P pictures
    KeyFrame,               // drop until a key frame
};

// Where Stop rewinds the container.
enum class RewindMode {
    ByteZero, // byte 0 of the file
    TimeZero, // time 0, any frame
};

struct DecoderVariant {
    std::string_view name;         // plug-in file stem
    std::string_view clsid;        // registered class, registry form
    std::string_view templateName; // factory-template name
    std::string_view setupName;    // setup filter name
    std::array<std::string_view, 2> extensions;
    std::array<std::string_view, 2> containerNameTexts; // the container-name test (empty entries unused)
    uint32_t errorBase; // code of DecoderError::ContainerName; the others follow in enum order

    bool tuneDecoders; // skip the loop filter in every decoder
    int decoderThreads;
    std::string_view deinterlaceFilter; // libavfilter description, empty for none
    int videoMediaTypeCount;            // 6: VIDEOINFOHEADER2 and VIDEOINFOHEADER per format; 3: VIDEOINFOHEADER only
    bool audioFirstOfferCbSize18;       // the first offer for each channel count carries cbSize 18
    bool subtractFirstTimeStamp;        // sample times restart at 0 after a (re)start
    bool stopAtLoad;                    // stop position = the container's duration at Load, with a stop-set flag
    bool clampBaseOfItsOwn;             // the stop clamp exchanges with a clamp base instead of the seek base
    KeyPictureRule keyPictureRule;
    bool qualityDrops;                   // drop a frame when the renderer reports more than 0.5 s late
    std::array<int, 4> directSeekCodecs; // codec ids sought by direct time conversion (0 entries unused)
    int seekToZeroSleepMs;
    bool primeOnFirstSeek;         // the first seek reads a packet and sets the stop-set flag
    bool seekFallbackOnZeroTarget; // a non-zero target that maps to time stamp 0 falls back to the index
    bool keyPictureOnZeroTarget;   // a seek to 0 also hides pictures until a clean run
    bool pinFlushEvents;           // each pin flushes itself on a new start position, with its own event
    bool demuxFlushesVideo;        // on flush the demux thread empties the video queue and decoder too
    int demuxFlushSleepMs;
    RewindMode rewind;

    uint32_t errorCode(DecoderError e) const { return errorBase + static_cast<uint32_t>(e); }
    bool isDirectSeekCodec(int codecId) const
    {
        for (int id : directSeekCodecs)
            if (id != 0 && id == codecId)
                return true;
        return false;
    }
};

extern const DecoderVariant kTsavrin;
extern const DecoderVariant kMovandel;

} // namespace decoder
