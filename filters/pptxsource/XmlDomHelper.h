// A small read-only layer over an XML document: load, document element, child by qualified
// name, children, local name, attribute and text. Every step from no node gives no node and every
// value of no node is empty, so a missing element anywhere on a path yields an empty value.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

class XmlDomHelper {
public:
    using Node = pugi::xml_node;

    bool Load(const std::vector<uint8_t>& bytes);
    Node DocumentElement() const;

    static Node SelectChild(Node node, const char* qualifiedName);
    static size_t ChildCount(Node node);
    static Node ChildAt(Node node, size_t index);
    static std::u16string BaseName(Node node);
    static std::u16string GetAttribute(Node node, const char* qualifiedName);
    static std::u16string GetText(Node node);

private:
    pugi::xml_document m_doc;
};
