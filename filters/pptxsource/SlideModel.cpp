#include "SlideModel.h"

bool CSldImage::LoadData(std::vector<uint8_t> bytes)
{
    data = std::move(bytes);
    size = int32_t(data.size());
    return size != 0;
}

std::unique_ptr<Slide> BlankSlide()
{
    auto s = std::make_unique<Slide>();
    s->index = 0;
    s->advanceTime = -1;
    s->background = 0xFFFFFF;
    return s;
}
