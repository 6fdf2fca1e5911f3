// The DOM layer through which every part of a package is edited in place: load a part,
// change it node by node, save it back. Children are found by the qualified name written in
// the part; new elements take their parent's namespace unless told otherwise; insertion is
// by child position.
#pragma once

#include <pugixml.hpp>

#include <stdexcept>
#include <string>

// Raised by the inserting and attribute-setting operations when their parent or element is
// missing, and by a failed DOM call.
class XmlDomError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One loaded part and the file it came from.
struct XmlDocument {
    pugi::xml_document dom;
    std::string location;
};

class XmlDomHelper {
public:
    using Node = pugi::xml_node; // a missing node is the null node

    // Parses the file; false (and an empty document) when it is missing or malformed.
    static bool Load(XmlDocument& doc, const std::string& path);
    // Parses the bytes of a part, which the document's location then names.
    static bool LoadFromString(XmlDocument& doc, const std::string& bytes, const std::string& location);
    // Writes the document to the path, or where it was loaded from when the path is empty.
    static bool Save(XmlDocument& doc, const std::string& path = std::string());
    // The bytes Save would write.
    static std::string SaveToString(XmlDocument& doc);

    static Node DocumentElement(XmlDocument& doc);
    static Node SelectChild(Node node, const std::string& qualifiedName);
    static int ChildCount(Node node);
    static Node ChildAt(Node node, int index);

    static Node InsertElementAt(Node parent, int index, const std::string& qualifiedName,
                                const std::string& namespaceUri);
    static Node InsertElementBefore(Node parent, Node reference, const std::string& qualifiedName,
                                    const std::string& namespaceUri);
    static Node InsertElementAfter(Node parent, Node reference, const std::string& qualifiedName,
                                   const std::string& namespaceUri);
    static void RemoveChild(Node parent, Node child);

    static void SetText(Node node, const std::string& text);
    static void SetTextWide(Node node, const std::u16string& text);
    static void SetAttribute(Node element, const std::string& qualifiedName, const std::string& value);
    static void SetAttributeWide(Node element, const std::string& qualifiedName, const std::u16string& value);
    // As SetAttribute; the attribute is written without a prefix ("id" of p:sldId).
    static void SetAttributeNS(Node element, const std::string& name, const std::string& value);
    static std::string GetAttribute(Node element, const std::string& qualifiedName);

    // Namespace URI bound to a prefix ("" = default namespace) at the node; empty when none.
    static std::string LookupNamespace(Node node, const std::string& prefix);
};
