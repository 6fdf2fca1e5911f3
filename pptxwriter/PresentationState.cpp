/*
 * Keeps the single process-wide presentation, created on first use by Instance, and its fixed
 * table of picture extensions to content types. GrowTo extends the slide list on demand.
 */
#include "PresentationState.h"

PresentationState::PresentationState() { InitExtensionContentTypes(); }

PresentationState& PresentationState::Instance()
{
    static PresentationState state;
    return state;
}

void PresentationState::InitExtensionContentTypes()
{
    extensionContentTypes = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"}, {"png", "image/png"},
        {"bmp", "image/bmp"},  {"gif", "image/gif"},   {"tif", "image/tiff"}, {"tiff", "image/tiff"},
    };
}

SlideSpec* PresentationState::GrowTo(int slide)
{
    if (slide < 0 || slide >= kMaxSlides)
        return nullptr;
    // For slide 3 with two slides held, n is 4 and two default slides are appended; a lower number
    // returns the existing entry unchanged.
    const size_t n = static_cast<size_t>(slide) + 1;
    if (slides.size() < n)
        slides.resize(n);
    return &slides[static_cast<size_t>(slide)];
}

void PresentationState::ClearSlides() { slides.clear(); }

std::string PresentationState::ContentTypeFor(const std::string& extension) const
{
    const auto it = extensionContentTypes.find(extension);
    return it == extensionContentTypes.end() ? std::string() : it->second;
}
