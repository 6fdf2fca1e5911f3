// The template package built into the library: a stored zip archive generated at build time
// from the text files under template/.
#pragma once

#include <cstddef>

namespace pelodex_resources {
extern const unsigned char kTemplatePackage[];
extern const std::size_t kTemplatePackageSize;
} // namespace pelodex_resources
