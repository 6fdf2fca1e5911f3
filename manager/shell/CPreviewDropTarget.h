#pragma once
// The preview windows' drop target: it accepts dragged data whose first 32-bit value (little-endian, in
// the first of its formats that the data offers) is one of its accepted values, and turns a drop into
// a command for its window. It accepts nothing until it is enabled; no window of the manager enables
// it.
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;
class QWidget;

class CPreviewDropTarget : public QObject {
    Q_OBJECT
public:
    enum DropEffect { DropEffectNone = 0, DropEffectCopy = 1 };

    explicit CPreviewDropTarget(QObject* parent = nullptr) : QObject(parent) {}

    void Enable(bool on) { m_bEnabled = on; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetCommand(unsigned command) { m_nCommand = command; }
    void AddFormat(const QString& mimeType) { m_formats.push_back(mimeType); }
    void AddValue(uint32_t value) { m_values.push_back(value); }
    // Where a successful drop sends its command (the window's command handling).
    void SetCommandHandler(std::function<void(unsigned)> handler) { m_handler = std::move(handler); }
    // Takes the drag and drop events of a widget.
    void Register(QWidget* window);

    DropEffect OnDragEnter(const QMimeData* data);
    DropEffect OnDragOver() const { return m_bAccepting ? DropEffectCopy : DropEffectNone; }
    void OnDragLeave() { m_bAccepting = false; }
    DropEffect OnDragScroll() const { return DropEffectNone; }
    DropEffect OnDrop(const QMimeData* data, const QPoint& point);

    std::optional<int32_t> Value() const { return m_value; }
    QPoint DropPoint() const { return {m_nDropX, m_nDropY}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int32_t> FirstValue(const QMimeData* data) const;
    bool IsAccepted(int32_t value) const;

    bool m_bEnabled = false;
    unsigned m_nCommand = 0;
    bool m_bAccepting = false;
    std::vector<QString> m_formats;
    std::vector<uint32_t> m_values;
    std::optional<int32_t> m_value;
    int m_nDropX = 0;
    int m_nDropY = 0;
    std::function<void(unsigned)> m_handler;
};
