/*
 * Writes slide backgrounds, document properties and show settings into the package parts.
 * PptxPropertiesWorker only stores the seven property strings in the state, and WriteDocProps
 * copies them into docProps/core.xml during the build. WriteBackground edits a slide document
 * already started by the builder. WriteShowSettings changes ppt/presProps.xml only for kiosk
 * shows.
 */
#include "PackageSettings.h"

#include "OoxmlNames.h"
#include "PptxPackage.h"
#include "TextGrid.h"

#include <utility>

using X = XmlDomHelper;

void WriteBackground(const SlideSpec& slide, XmlDocument& slideDocument)
{
    const TextStyle& s = slide.importStyle;
    // A -1 in any channel means no background was set, and the template's background stays.
    if (s.backgroundRed == -1 || s.backgroundGreen == -1 || s.backgroundBlue == -1)
        return;
    X::Node commonData = X::SelectChild(X::DocumentElement(slideDocument), "p:cSld");
    // p:bg must come first in p:cSld, so it is inserted at index 0.
    X::Node background = X::InsertElementAt(commonData, 0, "p:bg", "");
    X::Node properties = X::InsertElementAt(background, 0, "p:bgPr", "");
    X::Node fill = X::InsertElementAt(properties, 0, "a:solidFill", ooxml::kDrawingMl);
    X::Node colour = X::InsertElementAt(fill, 0, "a:srgbClr", ooxml::kDrawingMl);
    X::SetAttribute(colour, "val", ColourValue(s.backgroundRed, s.backgroundGreen, s.backgroundBlue));
    // The effect list is placed after the fill at index 1.
    X::InsertElementAt(properties, 1, "a:effectLst", ooxml::kDrawingMl);
}

void PptxPropertiesWorker(PresentationState& state, const std::string& title, const std::string& creator,
                          const std::string& subject, const std::string& keywords, const std::string& category,
                          const std::string& contentStatus, const std::string& description)
{
    // Only stored here; nothing is written until WriteDocProps runs during a build.
    state.properties.title = title;
    state.properties.creator = creator;
    state.properties.subject = subject;
    state.properties.keywords = keywords;
    state.properties.category = category;
    state.properties.contentStatus = contentStatus;
    state.properties.description = description;
}

void WriteDocProps(const PresentationState& state, PptxPackage& package)
{
    const DocumentProperties& p = state.properties;
    XmlDocument core;
    package.Load(core, "docProps/core.xml");
    X::Node root = X::DocumentElement(core);
    // An element is inserted for each of the seven properties, empty values included.
    const std::pair<const char*, const std::string*> elements[] = {
        {"dc:creator", &p.creator},
        {"dc:title", &p.title},
        {"dc:subject", &p.subject},
        {"cp:keywords", &p.keywords},
        {"dc:description", &p.description},
        {"cp:category", &p.category},
        {"cp:contentStatus", &p.contentStatus},
    };
    int position = 0;
    for (const auto& [name, text] : elements) {
        // The namespace is chosen by the first letter of the prefix: "dc:" names use Dublin Core,
        // and "cp:" names use the core-properties namespace.
        const bool dublinCore = name[0] == 'd';
        X::Node element =
            X::InsertElementAt(root, position++, name, dublinCore ? ooxml::kDublinCore : ooxml::kCoreProperties);
        X::SetText(element, *text);
    }
    package.Keep(core);
}

void WriteShowSettings(const PresentationState& state, PptxPackage& package)
{
    if (!state.kiosk)
        return; // the template's settings stand as they are
    XmlDocument props;
    package.Load(props, "ppt/presProps.xml");
    X::Node show = X::SelectChild(X::DocumentElement(props), "p:showPr");
    X::Node present = X::SelectChild(show, "p:present");
    // The error is thrown before any edit, and without a Keep the loaded settings are dropped.
    if (!present)
        throw XmlDomError("the show settings have no p:present");
    X::RemoveChild(show, present);
    // p:present is replaced by p:kiosk in first position, and the show is set to loop.
    X::InsertElementAt(show, 0, "p:kiosk", "");
    X::SetAttribute(show, "loop", "1");
    package.Keep(props);
}
