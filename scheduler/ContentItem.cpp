/*
 * Hands the colour column to ConfigStringToColor.
 */
#include "ContentItem.h"

#include "ColorText.h"

Rgb ParseColorText(const std::string& text) { return ConfigStringToColor(text); }
