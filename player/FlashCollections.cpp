/*
 * Hands the collection turn to one collector at a time, refused while another holds it or a view
 * gets ready; only the holder's Done frees it.
 */
#include "FlashCollections.h"

FlashCollections::FlashCollections(std::function<bool()> gettingReady, QObject* parent)
    : QObject(parent), m_gettingReady(std::move(gettingReady))
{}

bool FlashCollections::Take(QObject* collector)
{
    // The current holder may take the turn again; a destroyed holder reads as null through
    // QPointer, so its turn lapses.
    if (!collector || (m_running && m_running != collector) || (m_gettingReady && m_gettingReady()))
        return false;
    m_running = collector;
    return true;
}

void FlashCollections::Done(QObject* collector)
{
    if (m_running == collector)
        m_running.clear();
}
