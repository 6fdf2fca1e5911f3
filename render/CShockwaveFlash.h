#pragma once
// CShockwaveFlash: the Flash player control of the player's Flash zones and the manager's Flash editor,
// a web view that plays one movie through the shared Flash runtime (FlashContentServer.h). It offers the
// control's properties the programs use: quality, scale mode, background colour (0xRRGGBB) and loading
// a movie into layer 0. A property changed while a movie plays shows at once (the page is built again).
// Before any movie, and when a movie cannot be played, the view shows its background colour.
#include "FlashContentServer.h"

#include <QWebEngineView>

#include <string>

class CShockwaveFlash : public QWebEngineView {
    Q_OBJECT
public:
    explicit CShockwaveFlash(QWidget* parent = nullptr);
    ~CShockwaveFlash() override;

    void SetQuality(int quality);
    void SetScaleMode(int mode);
    void SetBackgroundColor(uint32_t flashColor);
    // Loads the movie of a file path (only layer 0 is kept); an empty path shows the background only.
    // A view made ahead (Prime) plays its first movie in the page it has, without loading a page.
    void LoadMovie(int layer, const std::string& path);
    // Made ahead of its movie: the view loads a page whose player is ready (Ruffle's code loaded and
    // compiled, the player made), so the first movie only has to be loaded into it. Until then the
    // property setters only keep their values for that movie.
    void Prime();
    // The last LoadMovie played its movie in the page made ahead (no page was loaded for it).
    bool LoadedInPlace() const { return m_inPlace; }
    // Made ahead and ready for its movie.
    bool IsPrimed() const { return m_primed == PrimeState::Ready; }

    int Quality() const { return m_settings.quality; }
    int ScaleMode() const { return int(m_settings.scale); }
    uint32_t BackgroundColor() const { return m_settings.backColor; }
    const std::string& MoviePath() const { return m_movie; }
    // The page the view shows now (tests read it).
    const QString& PageText() const { return m_page; }

signals:
    // Made ahead and now ready for its movie.
    void Primed();

private:
    void ShowPage();
    void AwaitPrimed();
    static constexpr int kPrimePoll_ms = 50;
    enum class PrimeState { No, Loading, Ready };

    flashruntime::PageSettings m_settings;
    std::string m_movie;
    QString m_token;
    QString m_page;
    PrimeState m_primed = PrimeState::No;
    bool m_inPlace = false;
};
