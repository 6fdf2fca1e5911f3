#pragma once
// The receiving side of command records, for any program that hosts a window class (the player hosts
// "VantrelClass", the scheduler "TomlireClass"). It checks every record before handing it on: a
// copy-data record must start with CommandRecordMagic and be at least as long as the layout of its
// code (the data word); a user message must be one the host accepts and carry what it declared. Any
// other message is dropped and logged. Handlers run on the thread that owns the receiver, and the
// sender's call returns after they have.
#include "CommandRecord.h"
#include "WindowEndpoint.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>

class CommandReceiver : public QObject {
    Q_OBJECT
public:
    // The view is valid for the call only: a handler copies what it keeps.
    using CommandHandler = std::function<void(uint32_t code, const CommandRecordView& record)>;
    using UserMessageHandler = std::function<int64_t(uint32_t message, const CommandRecordView& record)>;
    using CloseHandler = std::function<void()>;

    enum class MagicCheck { Required, None };

    explicit CommandReceiver(std::string className, QObject* parent = nullptr);

    bool Open(std::string* error = nullptr, ipc::EndpointProblem* problem = nullptr)
    {
        return m_endpoint.Open(error, problem);
    }
    void Close() { m_endpoint.Close(); }
    bool IsOpen() const { return m_endpoint.IsOpen(); }
    const std::string& ClassName() const { return m_endpoint.ClassName(); }

    void SetCommandHandler(CommandHandler handler) { m_onCommand = std::move(handler); }
    void SetCloseHandler(CloseHandler handler) { m_onClose = std::move(handler); }
    void SetUserMessageHandler(UserMessageHandler handler) { m_onUser = std::move(handler); }
    // Accepts WM_USER + n carrying at least `minSize` bytes, starting with the magic when required.
    void AcceptUserMessage(uint32_t n, size_t minSize, MagicCheck check = MagicCheck::Required);

    uint64_t DroppedRecords() const { return m_dropped + m_endpoint.DroppedFrames(); }

signals:
    void RecordDropped(const QString& reason);

private:
    struct Accepted {
        size_t minSize;
        MagicCheck check;
    };

    int64_t Handle(const ipc::Message& message);
    int64_t Drop(const std::string& reason);

    ipc::WindowEndpoint m_endpoint;
    CommandHandler m_onCommand;
    UserMessageHandler m_onUser;
    CloseHandler m_onClose;
    std::map<uint32_t, Accepted> m_accepted;
    uint64_t m_dropped = 0;
};
