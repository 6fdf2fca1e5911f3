#pragma once
// The presentation preview of the Flash and Power Point editor: a PPTX package played by the PPTX source
// filter ("Pptx Source", 30 frames per second) into a video renderer whose window covers the target
// widget. Opening another package replaces the graph of the one before. The editor reaches it only
// through OpenPresentation, so the media preview window can take its place.
#include "Interfaces.h"

#include <QPointer>
#include <QWidget>

#include <string>

class PresentationPreview {
public:
    PresentationPreview() = default;
    ~PresentationPreview();
    PresentationPreview(const PresentationPreview&) = delete;
    PresentationPreview& operator=(const PresentationPreview&) = delete;

    // The widget the video window covers; set before each OpenPresentation.
    void SetVideoOwner(QWidget* owner) { m_owner = owner; }
    // Builds and runs the graph; its result (nothing keeps running when a step fails).
    media::HRESULT OpenPresentation(const std::string& path, int width, int height);
    void Close();
    bool Running() const { return bool(m_graph); }

private:
    QPointer<QWidget> m_owner;
    com::ComPtr<media::IGraphBuilder> m_graph;
    com::ComPtr<media::IMediaControl> m_control;
};
