// A slide's centred title line and the text of imported text files.
#pragma once

#include "PresentationState.h"
#include "XmlDomHelper.h"

#include <string>

// Sets the slide's title text and title style.
void AddTitleWorker(SlideSpec& slide, const std::string& title, const TextStyle& style);

// Appends the file's text to the slide's buffers and sets the import style (its background
// fields stay). False when the file could not be read; the style is set all the same.
bool ImportFromTextWorker(SlideSpec& slide, const std::string& path, const TextStyle& style);

// Paragraphs of the imported text, one per line, right after "a:lstStyle" of the first
// text box; invalid UTF-8 sequences become U+FFFD.
void WriteImportedText(const SlideSpec& slide, XmlDocument& slideDocument);

// The centred title paragraph, right after "a:lstStyle" of the first text box.
void WriteTitle(const SlideSpec& slide, XmlDocument& slideDocument);
