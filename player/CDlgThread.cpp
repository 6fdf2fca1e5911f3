#include "CDlgThread.h"

#include "ZoneHandover.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZone, "sorvik.zone", QtInfoMsg)

CDlgThread::~CDlgThread() { Quit(); }

void CDlgThread::InitInstance(CZoneDlg* dialog)
{
    m_dialog = dialog;
    if (!m_dialog)
        return;
    // A window whose content could not be built stays as an empty window in its zone.
    if (!m_dialog->OnInitDialog())
        qCWarning(lcZone) << "zone window of kind" << static_cast<int>(m_settings.kind) << "for zone" << m_settings.zone
                          << "shows nothing";
    m_dialog->show();
    m_dialog->AfterShow();
    m_dialog->BeginReveal();
    m_shown = true;
}

void CDlgThread::Update(const ZoneItemSettings& settings)
{
    m_settings = settings;
    if (m_dialog) {
        // The zone keeps what it shows until the window has drawn its new content.
        m_dialog->Restage();
        m_dialog->Refresh(settings);
        m_dialog->BeginReveal();
        m_shown = true;
    }
}

void CDlgThread::Hide()
{
    // A stopped image or clock forgets its background picture: the next command's colour shows.
    if (m_settings.kind == ZoneKind::Image)
        m_settings.imageBgPicture.clear();
    else if (m_settings.kind == ZoneKind::Clock)
        m_settings.clockBgPicture.clear();
    if (m_dialog) {
        m_dialog->LeaveStill();
        m_dialog->HideItem();
    }
    m_shown = false;
}

bool CDlgThread::EndOverlayText()
{
    if (!m_dialog || m_settings.overlay != 1 ||
        (m_settings.kind != ZoneKind::Overlay && m_settings.kind != ZoneKind::Text))
        return false;
    m_dialog->hide();
    Quit();
    return true;
}

void CDlgThread::Quit()
{
    if (m_dialog) {
        m_dialog->LeaveStill();
        m_dialog->hide();
        // Later, not now: the window may be in the middle of its own timer or signal.
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
    m_shown = false;
}

void CDlgThread::SetQueueValues(const int32_t* values, int first, int count)
{
    for (int i = 0; i < count && first + i < 5; ++i)
        m_settings.queue[first + i] = values[i];
}

std::unique_ptr<ZoneItem> ZoneDialogFactory::Start(const ZoneItemSettings& settings)
{
    auto item = std::make_unique<CDlgThread>(settings);
    auto it = m_makers.find(settings.kind);
    CZoneDlg* dialog = nullptr;
    if (it != m_makers.end()) {
        dialog = it->second(settings, m_playerWindow);
        if (dialog) {
            dialog->SetHandover(m_handover);
            dialog->SetViewSpare(m_viewSpare);
            dialog->SetSiteProfiles(m_siteProfiles);
        }
    } else if (settings.kind != ZoneKind::Queue) {
        qCWarning(lcZone) << "no zone window for kind" << static_cast<int>(settings.kind);
    }
    item->InitInstance(dialog);
    return item;
}

void ZoneDialogFactory::Expect(int zone)
{
    if (m_handover)
        m_handover->Expect(zone);
}
