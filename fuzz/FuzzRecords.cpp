// Received command records: a message of any kind and bytes, delivered to a receiver the way a sender
// on the receiving thread delivers it; the handler reads every field, as the player and the scheduler
// do. The first byte picks the message, the rest is the record.
#include "CommandField.h"
#include "CommandReceiver.h"
#include "FuzzSupport.h"
#include "MessageSender.h"

#include <QCoreApplication>

#include <memory>

namespace {

CommandReceiver& Receiver()
{
    static CommandReceiver* receiver = [] {
        static int argc = 1;
        static char name[] = "fuzz_records";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        ::setenv("SUITE_IPC_DIR", (fuzzsupport::WorkFolder() + "/ipc").c_str(), 1);
        auto* r = new CommandReceiver("VantrelClass");
        r->AcceptUserMessage(0x6C, 1500);
        r->AcceptUserMessage(0x6F, 880);
        r->AcceptUserMessage(0x71, 880, CommandReceiver::MagicCheck::None);
        std::string error;
        if (!r->Open(&error))
            fuzzsupport::Broken("cannot open the receiver: " + error);
        const auto readAll = [](const CommandRecordView& v) {
            using namespace field;
            // Unsigned sums: the fields are any values a peer sends.
            uint64_t sum =
                uint64_t(v.Zone().left) + uint64_t(v.Zone().right) + uint64_t(v.PartitionId()) + v.Magic() + v.Code();
            for (TextField f : {Picture, CounterText, BgPic, UnitName, ScheduleName, UnitAddress, FontName, VideoPath,
                                FeedHeader, TicketText, Text, RssTextFeed, WebSite, DeviceSource, FlashSite})
                sum += v.Text(f).size();
            for (IntField f : {QueX, BgColor, FgColor, Delay, FontSize, ImageEffect, ScrollType, OverlayDuration})
                sum += uint64_t(v.Int(f));
            return sum;
        };
        r->SetCommandHandler([readAll](uint32_t, const CommandRecordView& v) { (void)readAll(v); });
        r->SetUserMessageHandler([readAll](uint32_t, const CommandRecordView& v) { return int64_t(readAll(v)); });
        r->SetCloseHandler([] {});
        return r;
    }();
    return *receiver;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Receiver();
    if (size == 0)
        return 0;
    static const uint32_t kinds[] = {
        ipc::kWmCopyData,       ipc::kWmClose, ipc::UserMessage(0x6C), ipc::UserMessage(0x6F), ipc::UserMessage(0x71),
        ipc::UserMessage(0x70), 0x0111};
    ipc::Message m;
    m.message = kinds[data[0] % (sizeof kinds / sizeof kinds[0])];
    m.data.assign(data + 1, data + size);
    // The data word of a copy-data record is its code, taken from the record as a sender does.
    m.dataWord = m.data.size() >= 8 ? CommandRecordView(m.data.data(), m.data.size()).Code() : data[0];
    ipc::SendMessage("VantrelClass", m);
    return 0;
}
