/*
 * Installs the shell's dialog runners for the display-unit wizards and dialogs, and takes display
 * units' registrations. Each runner builds its dialog on demand from this object's worker and
 * road, plus the unit list loaded from the database where the dialog needs one, and turns the
 * dialog's exit code into a DialogResult. ConnectFrame must run once the main frame exists: it
 * points the frame's registration hook at RegisterUnit, opens the local channel that passes
 * register and remove records to the frame, and starts the network listener. RegisterUnit merges
 * the requests for one address in m_pending, writes each on the worker thread and then, on the GUI
 * thread, starts one delayed reload of the unit tab.
 */
#include "UnitDialogs.h"

#include "CDatabaseHelper.h"
#include "CDlgAnalysisCodeList.h"
#include "CDlgDispUnit.h"
#include "CHarbeckApp.h"
#include "CMainFrame.h"
#include "CWizardAdHoc.h"
#include "CWizardPropertySheet.h"
#include "CWizardStopAdHoc.h"
#include "CommandReceiver.h"
#include "TextRules.h"
#include "UnitPrompt.h"
#include "UploadTabView.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

// Accepted becomes Ok and Rejected becomes Cancel; any other exit code becomes Other.
DialogResult Result(int code)
{
    return code == QDialog::Accepted   ? DialogResult::Ok
           : code == QDialog::Rejected ? DialogResult::Cancel
                                       : DialogResult::Other;
}

std::vector<UnitListItem> RegisteredUnits()
{
    std::vector<UnitListItem> units;
    // The assignment happens only when the load succeeds, so a database error, shown by
    // UnitGuarded, leaves the list empty and the wizard opens with no units.
    UnitGuarded([&] { units = CDatabaseHelper().LoadUnitsForAdHoc(); });
    return units;
}

} // namespace

UnitDialogs::UnitDialogs(CHarbeckApp& app, UnitRoad road)
    : m_app(app), m_road(std::move(road)), m_calls(this), m_reload(new QTimer(this))
{
    // The timer fires once, and RegisterUnit starts it only when it is idle, so every registration
    // written within 100 ms of the first shares one reload of the unit tab.
    m_reload->setSingleShot(true);
    m_reload->setInterval(kReloadDelay_ms);
    connect(m_reload, &QTimer::timeout, this, [this] { m_app.RefreshUnitTab(); });
    DialogRunners& d = app.Dialogs();
    d.adHocWizard = [this] {
        CWizardAdHoc wizard(m_app.GetBaseFolder(), RegisteredUnits(), m_worker, m_road);
        wizard.m_logOn = m_app.m_transferSettings;
        return Result(wizard.exec());
    };
    d.stopAdHocWizard = [this] {
        CWizardStopAdHoc wizard(RegisteredUnits(), m_worker, m_road);
        return Result(wizard.exec());
    };
    d.transferToUnits = [this](const std::string& scheduleName) {
        CWizardPropertySheet sheet(scheduleName, m_worker, m_road, SystemClock::Instance());
        sheet.refreshUploadTab = [this] { m_app.RefreshUploadTab(); };
        const DialogResult result = Result(sheet.exec());
        // Runs whatever the sheet returned, Cancel included.
        m_app.RefreshScheduleTab(); // the schedule's upload status
        return result;
    };
    d.uploadTab = [this](QWidget* parent) -> CListFormView* {
        return new UploadTabView(m_app, m_worker, m_road, SystemClock::Instance(), parent);
    };
    d.analysisCodeList = [] {
        CDlgAnalysisCodeList list;
        return Result(list.exec());
    };
    d.dispUnit = [](const DispUnitFields& unit) {
        CDlgDispUnit dlg;
        dlg.m_bNewContent = 0;
        dlg.m_strName = unit.name;
        dlg.m_strDesc = unit.desc;
        dlg.m_strIPAddress = unit.ipAddress;
        dlg.m_strFTPAddress = unit.ftpAddress;
        for (int i = 0; i < 3; ++i) {
            dlg.m_strCode[i] = unit.anCode[i];
            dlg.m_strCodeDesc[i] = unit.anDesc[i];
        }
        return Result(dlg.exec());
    };
}

UnitDialogs::~UnitDialogs()
{
    // The channel first: a hand-over under way then ends at once.
    if (m_channel)
        m_channel->Close();
    // The listener exists only when the channel opened. The channel exists once ConnectFrame got
    // past a missing frame, even if its Open then failed.
    if (m_listener)
        m_listener->Stop();
}

namespace {

// A unit speaks only for itself: the address its record names is the one it sends from.
std::string UnitSpeaksForItself(const std::string& peer, const CommandRecordView& record)
{
    const std::string address = record.Text(field::UnitAddress);
    if (address != peer)
        return "it names the address \"" + PrintableText(address) + "\", not its sender's";
    return {};
}

} // namespace

bool UnitDialogs::ConnectFrame(std::string* error)
{
    CMainFrame* frame = m_app.MainFrame();
    // With no frame the result is false and `error` is not touched.
    if (!frame)
        return false;
    frame->registerUnit = [this](const std::string& name, const std::string& address) { RegisterUnit(name, address); };
    m_channel = std::make_unique<CommandReceiver>(kFrameClass);
    m_channel->AcceptUserMessage(kUnitRegister, ShortCommandRecordSize);
    m_channel->AcceptUserMessage(kUnitRemove, ShortCommandRecordSize);
    m_channel->SetUserMessageHandler([this](uint32_t message, const CommandRecordView& record) -> int64_t {
        CMainFrame* f = m_app.MainFrame();
        if (!f)
            return 0;
        // Copied so the frame's handlers get bytes of their own rather than the record's view.
        const std::vector<uint8_t> bytes(record.Data(), record.Data() + record.Size());
        // Only the two messages accepted above reach this handler, so any message that is not the
        // register one is taken as a removal.
        if (message - ipc::kWmUser == kUnitRegister)
            f->OnUnitRegister(bytes);
        else
            f->OnUnitRemove(bytes);
        return 0;
    });
    if (!m_channel->Open(error))
        return false;
    // Made only after the channel opened, because the listener hands its records on to that
    // channel.
    m_listener = std::make_unique<RecordListener>("display units' registrations", kFrameClass);
    m_listener->Accept(CMD_UNIT_REGISTER, ShortCommandRecordSize, kUnitRegister);
    m_listener->Accept(CMD_UNIT_UNREGISTER, ShortCommandRecordSize, kUnitRemove);
    m_listener->SetSenderRule(UnitSpeaksForItself);
    // A listening place the settings could not supply is logged and skipped, and ConnectFrame
    // still returns true because the channel works.
    if (!m_road.listenError.empty())
        qWarning("cannot listen for display units' registrations: %s - the program runs on without them",
                 m_road.listenError.c_str());
    else
        m_listener->Start(m_road.listen.address, m_road.listen.port);
    return true;
}

void UnitDialogs::RegisterUnit(const std::string& name, const std::string& address)
{
    {
        std::lock_guard lock(m_pendingMutex);
        // For example, "A" then "B" for the same address before the worker runs: the second call
        // only changes the map entry to "B", posts nothing, and one job writes "B".
        const bool waiting = m_pending.count(address) > 0;
        m_pending[address] = name;
        if (waiting)
            return; // the registration already waiting for this address answers with the latest name
    }
    // Taken on the calling thread so the write on the worker uses the caller's data context.
    const DataContext context = DataContext::Current();
    const uint16_t port = m_road.unitPort;
    m_worker.Post([this, calls = m_calls, context, address, port] {
        std::string name;
        {
            std::lock_guard lock(m_pendingMutex);
            const auto it = m_pending.find(address);
            if (it == m_pending.end())
                return;
            name = it->second;
            m_pending.erase(it);
        }
        try {
            CDatabaseHelper(context).RegisterDispUnit(name, std::string(), address, port);
        } catch (const std::exception& e) {
            qWarning("registration of \"%s\" failed: %s", PrintableText(name).c_str(), e.what());
        }
        // Goes through m_calls to the GUI thread, where the timer lives and where `registered` is
        // documented to run.
        calls.Queue([this, name] {
            if (!m_reload->isActive())
                m_reload->start();
            if (registered)
                registered(name);
        });
    });
}
