#pragma once
// The Video and DVD editor: one media file with a name, a description, a duration and the mute, keep
// aspect and repeat flags, with the inline preview the video editors share (VideoEditorBase). The
// mode (type code "2" video, "3" DVD) is fixed before the editor opens: it sets the title, the file
// filter of Browse and the stored type.
#include "ContentRecords.h"
#include "VideoEditorBase.h"

class QLineEdit;

class CDlgVideo : public VideoEditorBase {
    Q_OBJECT
public:
    explicit CDlgVideo(QWidget* parent = nullptr);
    ~CDlgVideo() override;

    void SetItem(const VideoContent& item);
    VideoContent Item() const;

    void Initialise();
    int exec() override;

    void OnApply();
    void OnOkButton();
    int SaveContent(bool write);

private:
    void UpdateData(bool save);

    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    bool m_initialised = false;
};
