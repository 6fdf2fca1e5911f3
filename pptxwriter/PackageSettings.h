// A slide's solid background, the package's document properties and its show settings.
#pragma once

#include "PresentationState.h"
#include "XmlDomHelper.h"

#include <string>

class PptxPackage;

// "p:bg" with a solid fill as the first child of "p:cSld" when all three background
// components are set (not -1).
void WriteBackground(const SlideSpec& slide, XmlDocument& slideDocument);

void PptxPropertiesWorker(PresentationState& state, const std::string& title, const std::string& creator,
                          const std::string& subject, const std::string& keywords, const std::string& category,
                          const std::string& contentStatus, const std::string& description);

// Fills the package's docProps/core.xml with the seven document properties.
void WriteDocProps(const PresentationState& state, PptxPackage& package);

// In kiosk mode, replaces "p:present" of ppt/presProps.xml by "p:kiosk" and loops the show.
void WriteShowSettings(const PresentationState& state, PptxPackage& package);
