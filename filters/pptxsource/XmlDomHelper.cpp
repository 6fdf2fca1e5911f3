/*
 * Parses a buffer once with pugixml and answers lookups from any node. MarkupCount works on raw
 * bytes, apart from any parse.
 */
#include "XmlDomHelper.h"

#include "Strings.h"

#include <cstring>

void MarkupCount::Add(const uint8_t* data, size_t size)
{
    bytes += size;
    // Counted one byte at a time, so a buffer fed in several chunks gives the same totals as a
    // single call.
    for (const uint8_t* end = data + size; data != end; ++data) {
        tags += *data == '<';
        attributes += *data == '=';
    }
}

bool XmlDomHelper::Load(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return false;
    pugi::xml_parse_result r = m_doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    // A parse that succeeds but holds no element, such as text alone, still returns false.
    return bool(r) && m_doc.document_element();
}

XmlDomHelper::Node XmlDomHelper::DocumentElement() const { return m_doc.document_element(); }

XmlDomHelper::Node XmlDomHelper::SelectChild(Node node, const char* qualifiedName)
{
    return node ? node.child(qualifiedName) : Node();
}

size_t XmlDomHelper::ChildCount(Node node)
{
    size_t n = 0;
    // Counts every child node pugixml kept, not only elements.
    for (Node c = node.first_child(); c; c = c.next_sibling())
        ++n;
    return n;
}

XmlDomHelper::Node XmlDomHelper::ChildAt(Node node, size_t index)
{
    // Walks from the first child on each call, so looping over ChildAt costs quadratic time in the
    // child count. An index past the end gives a null node.
    for (Node c = node.first_child(); c; c = c.next_sibling())
        if (index-- == 0)
            return c;
    return Node();
}

std::u16string XmlDomHelper::BaseName(Node node)
{
    if (!node || node.type() != pugi::node_element)
        return {};
    const char* name = node.name();
    // Drops everything up to the first colon, so "p:sld" gives "sld".
    const char* colon = std::strchr(name, ':');
    return com::toUtf16(colon ? colon + 1 : name);
}

std::u16string XmlDomHelper::GetAttribute(Node node, const char* qualifiedName)
{
    if (!node)
        return {};
    pugi::xml_attribute a = node.attribute(qualifiedName);
    return a ? com::toUtf16(a.value()) : std::u16string();
}

std::u16string XmlDomHelper::GetText(Node node)
{
    if (!node)
        return {};
    return com::toUtf16(node.text().get());
}
