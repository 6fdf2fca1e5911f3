/*
 * Routes each window message of the hosted class through one checking function. Close messages go
 * to the close handler. Copy-data records are checked against their code's minimum size and the
 * magic. User messages are checked against what AcceptUserMessage declared for them. Each failure
 * is counted, logged under suite.records and signalled, and the sender gets 0.
 */
#include "CommandReceiver.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecords, "suite.records")

CommandReceiver::CommandReceiver(std::string className, QObject* parent)
    : QObject(parent), m_endpoint(std::move(className), this)
{
    m_endpoint.SetHandler([this](const ipc::Message& m) { return Handle(m); });
    // Drops at the endpoint level reach listeners through the same RecordDropped signal, and
    // DroppedRecords adds their count to m_dropped.
    connect(&m_endpoint, &ipc::WindowEndpoint::FrameDropped, this, &CommandReceiver::RecordDropped);
}

void CommandReceiver::AcceptUserMessage(uint32_t n, size_t minSize, MagicCheck check)
{
    // A second call for the same n replaces the earlier size and check.
    m_accepted[ipc::UserMessage(n)] = Accepted{minSize, check};
}

int64_t CommandReceiver::Drop(const std::string& reason)
{
    ++m_dropped;
    qCWarning(lcRecords) << ClassName().c_str() << ": record dropped:" << reason.c_str();
    emit RecordDropped(QString::fromStdString(reason));
    return 0;
}

int64_t CommandReceiver::Handle(const ipc::Message& message)
{
    const CommandRecordView view(message.data.data(), message.data.size());
    if (message.message == ipc::kWmClose) {
        if (m_onClose)
            m_onClose();
        return 0;
    }
    if (message.message == ipc::kWmCopyData) {
        // The code comes from the data word and is not compared with the record's Command field;
        // e.g. a CMD_SHOW_TEXT record of 880 bytes is dropped as needing 1500.
        const uint32_t code = message.dataWord;
        const size_t need = MinimumRecordSize(code);
        if (need == 0)
            return Drop("unknown command " + CommandName(code));
        if (view.Size() < need)
            return Drop(CommandName(code) + " of " + std::to_string(view.Size()) + " bytes, needs " +
                        std::to_string(need));
        if (view.Magic() != CommandRecordMagic)
            return Drop(CommandName(code) + " without the record magic");
        if (m_onCommand)
            m_onCommand(code, view);
        return 0;
    }
    const auto it = m_accepted.find(message.message);
    if (it == m_accepted.end())
        return Drop("message " + std::to_string(message.message) + " not accepted");
    if (view.Size() < it->second.minSize)
        return Drop("message " + std::to_string(message.message) + " of " + std::to_string(view.Size()) +
                    " bytes, needs " + std::to_string(it->second.minSize));
    if (it->second.check == MagicCheck::Required && view.Magic() != CommandRecordMagic)
        return Drop("message " + std::to_string(message.message) + " without the record magic");
    return m_onUser ? m_onUser(message.message, view) : 0;
}
