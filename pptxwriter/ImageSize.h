// Reads the pixel size of a picture file, as the placement of a picture slide needs it.
#pragma once

#include <string>

struct SlideSpec;

struct ImageSize {
    int width = 300; // the proportions a picture keeps when its size cannot be read
    int height = 376;
    bool read = false; // false: the default above
};

// The size of the picture by its lower-case extension: jpg/jpeg/jpe through libjpeg,
// tif/tiff through libtiff (scaled by 100 / resolution, a missing or zero resolution counting
// as 100), png from its header chunk, bmp from its information header (a top-down bitmap by
// the magnitude of its height), gif from its screen descriptor. A size that cannot be read,
// or that is zero or negative, gives the default.
ImageSize ReadImageFileSize(const std::string& path);

// Sets the slide's image width and height from its image path. True when the size was read.
bool ReadImageSize(SlideSpec& slide);
