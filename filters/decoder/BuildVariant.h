// The variant table this plug-in is built with: tsavrin.so or movandel.so.
#pragma once

#include "DecoderVariant.h"

#if defined(DECODER_BUILD_MOVANDEL)
inline const decoder::DecoderVariant& BuildVariant() { return decoder::kMovandel; }
#elif defined(DECODER_BUILD_TSAVRIN)
inline const decoder::DecoderVariant& BuildVariant() { return decoder::kTsavrin; }
#else
#error "The decoder filter is built as Tsavrin (DECODER_BUILD_TSAVRIN) or Movandel (DECODER_BUILD_MOVANDEL)."
#endif
