#pragma once
// The TV Capture editor: which capture device, which of its inputs, which analog video standard and
// which TV channel an item shows, with mute, keep-aspect and duration, and the tuner's channels with
// the names the operator gave them (stored with the item, replaced as a whole on every save). The
// device plays live in the editor's preview; Scan TV looks for the channels with a signal.
//
// It is a plain dialog, not a content editor of the common base: Enter presses OK, which saves.
#include "ContentRecords.h"

#include <QDialog>

#include <array>
#include <string>

class CaptureControls;
class CCapturePreviewWnd;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

// Renames one channel; the number is shown, not edited.
class CDlgEditChannel : public QDialog {
    Q_OBJECT
public:
    explicit CDlgEditChannel(QWidget* parent = nullptr);
    std::string m_strChannelNo;
    std::string m_strChannelName;
    void Initialise();
    int exec() override;
    // OK: takes the edited name and closes.
    void DialogUpdateAndClose();

private:
    QLabel* m_number = nullptr;
    QLineEdit* m_name = nullptr;
};

class CDlgTvCapture : public QDialog {
    Q_OBJECT
public:
    // The analog video standards of the standard list, stored as their index. The preview maps the
    // first eighteen to the devices' standards (its table has no entries for the last two).
    static const std::array<const char*, 20>& VideoStandardList();
    static void FillVideoStandards(QComboBox* combo);
    static void SetupChannelList(QTreeWidget* list);
    // The TV country code of the configuration: the one the tuner uses and the row stores.
    static int ConfiguredCountryCode();

    explicit CDlgTvCapture(QWidget* parent = nullptr);
    ~CDlgTvCapture() override;

    std::string m_strContentName;
    std::string m_strDesc;
    std::string m_strDeviceSource;
    std::string m_strSelectChannel;
    int m_bMute = 0;
    int m_bNewContent = 1;
    int m_iDuration = 60;
    int m_bAspectRatio = 0;
    int m_iVideoInput = 0;
    int m_iVideoStand = 0;

    void SetItem(const TvCaptureContent& item);

    void Initialise();
    int exec() override;

    void OnScanTv();
    void OnChannelDblClk();
    void OnChannelClick();
    void OnOkButton();
    void OnMute();
    void OnSourceChange();
    void OnAspectRatio();
    void OnApply();
    void OnInputChange();
    void OnStandardChange();
    // Saves the item; false when nothing could be saved (no name, a database error).
    bool SaveContent();

    CCapturePreviewWnd* Preview() const;
    QTreeWidget* ChannelList() const;
    bool ChannelTimerRunning() const;
    // The first column of the marked channel row, "0" when none is marked.
    std::string MarkedChannel() const;

protected:
    void done(int result) override;

private:
    void UpdateData(bool save);

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    CaptureControls* m_capture = nullptr;
    QSpinBox* m_spinDuration = nullptr;
    bool m_initialised = false;
};
