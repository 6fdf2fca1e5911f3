// Records the scheduler relays from the manager's network commands: checked first, then rebuilt; a
// record that passes its check is rebuilt at the size of its code, magic and code set.
#include "CommandCodes.h"
#include "CommandRecord.h"
#include "FuzzSupport.h"
#include "RelayRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const CommandRecordView in(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        if (!CheckRelayedShowText(in)) {
            const CommandRecord out = BuildRelayedShowText(in);
            if (out.Size() != 1500 || out.View().Magic() != in.Magic())
                fuzzsupport::Broken("a relayed text record lost its size or magic");
        }
        break;
    case 1:
        if (!CheckRelayedShortRecord(in)) {
            BuildRelayedEndOverlay(in);
            BuildRelayedQueueCall(in);
        }
        break;
    default: CheckRelayedScheduleUploaded(in); break;
    }
    return 0;
}
