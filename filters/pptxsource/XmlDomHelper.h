// A small read-only layer over an XML document: load, document element, child by qualified
// name, children, local name, attribute and text. Every step from no node gives no node and every
// value of no node is empty, so a missing element anywhere on a path yields an empty value.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a parse of some markup could make, counted on its bytes as they arrive: every element (opened or
// closed) and every text between two of them starts at a '<', and every attribute holds a '='. No way
// of writing markup (comments, quotes, missing blanks, a wide encoding, which still writes these two
// as bytes of their own) makes a node or an attribute without one of them, so the counts bound the
// parser's tree before it is built.
struct MarkupCount {
    uint64_t bytes = 0;
    uint64_t tags = 0;       // the '<' seen: elements opened or closed, at most
    uint64_t attributes = 0; // the '=' seen

    void Add(const uint8_t* data, size_t size);
};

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
