// Window-endpoint frames: the reader takes bytes in pieces of the sizes it asks for, never more than
// the frame declares; a complete frame re-encodes to the same bytes.
#include "Frame.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ipc::FrameReader reader;
    size_t at = 0;
    while (at < size && reader.GetState() == ipc::FrameReader::State::NeedMore) {
        const size_t wanted = reader.BytesWanted();
        if (wanted == 0)
            fuzzsupport::Broken("a reader that needs more asks for nothing");
        // Pieces of odd sizes, as a socket gives them.
        const size_t piece = std::min({wanted, size - at, size_t(data[at] % 7 + 1) * 613});
        const size_t taken = reader.Feed(data + at, piece);
        if (taken > piece || taken == 0)
            fuzzsupport::Broken("the reader took a wrong number of bytes");
        at += taken;
    }
    if (reader.GetState() == ipc::FrameReader::State::Complete) {
        const bool posted = reader.Posted();
        const std::vector<uint8_t> again = ipc::EncodeFrame(reader.GetMessage(), posted);
        if (again.size() != at || !std::equal(again.begin(), again.end(), data))
            fuzzsupport::Broken("a complete frame does not encode to the bytes it came from");
        const auto reply = ipc::EncodeReply(reader.GetMessage().message, -7);
        if (ipc::DecodeReply(reply.data(), reply.size(), reader.GetMessage().message) != -7)
            fuzzsupport::Broken("a reply does not decode to its result");
    }
    ipc::DecodeReply(data, size, size ? data[0] : 0);
    return 0;
}
