#pragma once
// When a Flash view's page may run a full collection of its script engine's garbage. A view given back
// collects as it settles, so that its process is read without what its movie's scripts left (FlashProcessWatch),
// but a collection is seconds of processor time on a small busy display, taken from the other zones: many
// views settle together at a layout's round, and views still getting ready (each compiling the runtime) then
// share the processors with them. So one view collects at a time, and none while a view gets ready; a view
// that could not collect as it settled does so once it waits for its next movie and its turn comes (it
// settles and is judged on what it holds meanwhile: one movie's garbage, a megabyte or two).
#include <QObject>
#include <QPointer>

#include <functional>

class FlashCollections : public QObject {
    Q_OBJECT
public:
    // `gettingReady` tells whether a Flash view of the player gets ready now (or waits for its turn to).
    explicit FlashCollections(std::function<bool()> gettingReady, QObject* parent = nullptr);

    // Whether `collector` may start a collection now; if so, it holds the turn until Done (or until it goes).
    bool Take(QObject* collector);
    // `collector`'s collection is over (its page answered, or its process went).
    void Done(QObject* collector);
    // Whether a collection runs now.
    bool Running() const { return !m_running.isNull(); }

private:
    std::function<bool()> m_gettingReady;
    QPointer<QObject> m_running;
};
