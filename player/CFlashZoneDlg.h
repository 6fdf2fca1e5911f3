#pragma once
// The Flash zone: the movie plays in the Ruffle web build inside a web view. Ruffle's files (from the
// npm registry, copied beside the player by the build) and the movie reach the page from the player's
// own small web server on 127.0.0.1, which serves only Ruffle's folder, the movies the zones registered
// (under random tokens) and their pages.
#include "CZoneDlg.h"

#include <QString>

class QWebEngineView;

class CFlashZoneDlg : public CZoneDlg {
    Q_OBJECT
public:
    CFlashZoneDlg(const ZoneItemSettings& settings, QWidget* playerWindow);
    ~CFlashZoneDlg() override;

    bool OnInitDialog() override;
    QWebEngineView* View() const { return m_view; }

    // The folder that holds ruffle.js: the player's "ruffle" folder, else $SUITE_BIN_DIR/ruffle.
    static QString RuffleFolder();
    // The page that plays a movie (exposed for tests).
    static QString PageHtml(const QString& base, const QString& movieAddress, uint32_t backColor, int keepAspect);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEngineView* m_view = nullptr;
    QString m_token;
};
