/*
 * Gives picture objects their shared bytes and builds the blank slide.
 */
#include "SlideModel.h"

#include <algorithm>
#include <cstdint>

bool CSldImage::LoadData(std::vector<uint8_t> bytes)
{
    return ShareData(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

bool CSldImage::ShareData(std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    data = PictureBytes(std::move(bytes));
    // Capped at INT32_MAX. Null or empty bytes give a size of 0 and a false result.
    size = int32_t(std::min<size_t>(data.size(), INT32_MAX));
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
