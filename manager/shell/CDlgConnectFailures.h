#pragma once
// The list of display units that could not be reached: the wizard sheet that runs it holds the failure
// rows, and the mode text says which of them ("AdHoc": the ad-hoc and stop-ad-hoc wizards' rows,
// "Upload": the transfer sheet's).
#include <QDialog>

#include <string>
#include <vector>

class StripedListCtrl;

struct ConnectFailure {
    std::string message;
    std::string address;
    std::string extra;
};

// What a wizard sheet offers the failure list.
class ConnectFailureSource {
public:
    virtual ~ConnectFailureSource() = default;
    virtual std::vector<ConnectFailure> AdHocFailures() const { return {}; }
    virtual std::vector<ConnectFailure> UploadFailures() const { return {}; }
};

class CDlgConnectFailures : public QDialog {
    Q_OBJECT
public:
    CDlgConnectFailures(const ConnectFailureSource* source, QWidget* parent = nullptr);

    // "Upload" or "AdHoc", set before the dialog runs; any other mode shows an empty list.
    std::string m_strMode;

    // Fills the list from the source by the mode (done when the dialog opens) and widens the dialog so
    // that its rows read whole, within the screen.
    void OnInitDialog();
    StripedListCtrl* List() const { return m_list; }
    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kListMinWidth = 540;
    static constexpr int kFrameAllowance = 24;
    static constexpr int kMessageColumn = 1;
    static constexpr int kMessageMinWidth = 200;
    void FitRows();
    void FitMessageColumn();

    const ConnectFailureSource* m_source;
    StripedListCtrl* m_list;
    int m_messageWanted = 0; // the message column's width for its longest row
};
