/*
 * Wraps pugixml for editing package parts: load a part from a file or from bytes, find and insert
 * elements by their qualified names, set text and attributes, and save. Every insertion goes
 * through CreateElement, which checks the parent, chooses the namespace URI and writes an xmlns
 * declaration only when the prefix is not already bound to that URI. Text and attribute values
 * pass through utf8text::ForXml. Load keeps the XML declaration, and Save adds one when it is
 * absent and writes unindented UTF-8.
 */
#include "XmlDomHelper.h"

#include "Utf8Text.h"

#include <cstring>

namespace {

std::string PrefixOf(const std::string& qualifiedName)
{
    // "a:p" gives "a"; "sldId" gives "".
    const auto colon = qualifiedName.find(':');
    return colon == std::string::npos ? std::string() : qualifiedName.substr(0, colon);
}

std::string DeclarationName(const std::string& prefix)
{
    // The prefix "" gives "xmlns"; "a" gives "xmlns:a".
    return prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
}

// Creates the element `qualifiedName` through `insert` and binds its prefix to the
// namespace: the given URI, or the parent's when none is given. A declaration is written on
// the new element only when the prefix is not already bound to that URI in scope.
template <typename Insert>
pugi::xml_node CreateElement(pugi::xml_node parent, const std::string& qualifiedName, const std::string& namespaceUri,
                             Insert insert)
{
    if (!parent)
        throw XmlDomError("no parent element for <" + qualifiedName + ">");
    if (parent.type() != pugi::node_element && parent.type() != pugi::node_document)
        throw XmlDomError("<" + qualifiedName + "> cannot be inserted into a non-element node");
    std::string uri = namespaceUri;
    // With no URI given, the element takes the URI bound to the parent's own prefix, not to its
    // own; a parent that is the document node contributes none.
    if (uri.empty() && parent.type() == pugi::node_element)
        uri = XmlDomHelper::LookupNamespace(parent, PrefixOf(parent.name()));
    pugi::xml_node element = insert();
    if (!element)
        throw XmlDomError("could not insert <" + qualifiedName + ">");
    element.set_name(qualifiedName.c_str());
    const std::string prefix = PrefixOf(qualifiedName);
    // Compared with what is in scope at the parent: "a:rPr" under "a:r", both bound at the root,
    // writes nothing. An unprefixed element with an empty URI never gets xmlns="", so it stays in
    // any default namespace in scope.
    if (XmlDomHelper::LookupNamespace(parent, prefix) != uri && !(prefix.empty() && uri.empty()))
        element.append_attribute(DeclarationName(prefix).c_str()) = uri.c_str();
    return element;
}

void SetAttributeValue(pugi::xml_node element, const std::string& name, const std::string& value)
{
    if (!element || element.type() != pugi::node_element)
        throw XmlDomError("no element for attribute " + name);
    // An existing attribute is overwritten, so setting the same name twice never duplicates it.
    pugi::xml_attribute attribute = element.attribute(name.c_str());
    if (!attribute)
        attribute = element.append_attribute(name.c_str());
    if (!attribute || !attribute.set_value(utf8text::ForXml(value).c_str()))
        throw XmlDomError("could not set attribute " + name);
}

} // namespace

bool XmlDomHelper::Load(XmlDocument& doc, const std::string& path)
{
    // The document is reset first and the location is recorded even on failure, so a failed load
    // leaves an empty document. parse_declaration keeps the declaration node, which stops
    // EnsureDeclaration from adding a second one.
    doc.dom.reset();
    doc.location = path;
    const pugi::xml_parse_result result =
        doc.dom.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration);
    if (!result) {
        doc.dom.reset();
        return false;
    }
    return true;
}

namespace {
// Every part starts with its XML declaration.
void EnsureDeclaration(XmlDocument& doc)
{
    pugi::xml_node first = doc.dom.first_child();
    // Only the first child is checked; a declaration anywhere else does not count.
    if (!first || first.type() != pugi::node_declaration) {
        pugi::xml_node decl = doc.dom.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
    }
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    // pugixml may call write several times, and each chunk is appended.
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};
} // namespace

bool XmlDomHelper::LoadFromString(XmlDocument& doc, const std::string& bytes, const std::string& location)
{
    doc.dom.reset();
    doc.location = location;
    const pugi::xml_parse_result result =
        doc.dom.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration);
    if (!result) {
        doc.dom.reset();
        return false;
    }
    return true;
}

bool XmlDomHelper::Save(XmlDocument& doc, const std::string& path)
{
    // An empty path falls back to the loaded location; with neither, nothing is written.
    // Exceptions become false here, unlike SaveToString, which lets them through.
    const std::string target = path.empty() ? doc.location : path;
    if (target.empty())
        return false;
    try {
        EnsureDeclaration(doc);
        return doc.dom.save_file(target.c_str(), "", pugi::format_raw, pugi::encoding_utf8);
    } catch (...) {
        return false;
    }
}

std::string XmlDomHelper::SaveToString(XmlDocument& doc)
{
    // Like Save, this adds the declaration to the document itself, not only to the output.
    EnsureDeclaration(doc);
    StringWriter writer;
    doc.dom.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(writer.text);
}

XmlDomHelper::Node XmlDomHelper::DocumentElement(XmlDocument& doc) { return doc.dom.document_element(); }

XmlDomHelper::Node XmlDomHelper::SelectChild(Node node, const std::string& qualifiedName)
{
    if (!node)
        return Node();
    // Matches the name string exactly and returns the first such element, so the same element
    // written with another prefix is not found.
    for (Node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && qualifiedName == child.name())
            return child;
    }
    return Node();
}

int XmlDomHelper::ChildCount(Node node)
{
    int n = 0;
    // Counts every child node, text and comments included, in the same way ChildAt indexes them.
    if (node)
        for (Node child = node.first_child(); child; child = child.next_sibling())
            ++n;
    return n;
}

XmlDomHelper::Node XmlDomHelper::ChildAt(Node node, int index)
{
    if (!node || index < 0)
        return Node();
    Node child = node.first_child();
    for (int i = 0; child && i < index; ++i)
        child = child.next_sibling();
    return child;
}

XmlDomHelper::Node XmlDomHelper::InsertElementAt(Node parent, int index, const std::string& qualifiedName,
                                                 const std::string& namespaceUri)
{
    return CreateElement(parent, qualifiedName, namespaceUri, [&] {
        const Node reference = ChildAt(parent, index);
        // With two children, index 5 finds no reference and appends; index 0 inserts first.
        return reference ? parent.insert_child_before(pugi::node_element, reference)
                         : parent.append_child(pugi::node_element);
    });
}

XmlDomHelper::Node XmlDomHelper::InsertElementBefore(Node parent, Node reference, const std::string& qualifiedName,
                                                     const std::string& namespaceUri)
{
    return CreateElement(parent, qualifiedName, namespaceUri, [&] {
        // A reference under another parent is refused before any node is created, so nothing is
        // left half inserted.
        if (reference && reference.parent() != parent)
            throw XmlDomError("reference node is not a child of the parent");
        return reference ? parent.insert_child_before(pugi::node_element, reference)
                         : parent.append_child(pugi::node_element);
    });
}

XmlDomHelper::Node XmlDomHelper::InsertElementAfter(Node parent, Node reference, const std::string& qualifiedName,
                                                    const std::string& namespaceUri)
{
    return CreateElement(parent, qualifiedName, namespaceUri, [&] {
        if (reference && reference.parent() != parent)
            throw XmlDomError("reference node is not a child of the parent");
        return reference ? parent.insert_child_after(pugi::node_element, reference)
                         : parent.append_child(pugi::node_element);
    });
}

void XmlDomHelper::RemoveChild(Node parent, Node child)
{
    // A child of another parent is silently left alone.
    if (parent && child && child.parent() == parent)
        parent.remove_child(child);
}

void XmlDomHelper::SetText(Node node, const std::string& text)
{
    if (!node)
        return;
    // Every child, elements included, is removed first; when ForXml leaves nothing, the node ends
    // up empty rather than holding an empty text node.
    while (node.first_child())
        node.remove_child(node.first_child());
    const std::string clean = utf8text::ForXml(text);
    if (!clean.empty())
        node.append_child(pugi::node_pcdata).set_value(clean.c_str());
}

void XmlDomHelper::SetTextWide(Node node, const std::u16string& text) { SetText(node, utf8text::FromUtf16(text)); }

void XmlDomHelper::SetAttribute(Node element, const std::string& qualifiedName, const std::string& value)
{
    SetAttributeValue(element, qualifiedName, value);
}

void XmlDomHelper::SetAttributeWide(Node element, const std::string& qualifiedName, const std::u16string& value)
{
    SetAttributeValue(element, qualifiedName, utf8text::FromUtf16(value));
}

void XmlDomHelper::SetAttributeNS(Node element, const std::string& name, const std::string& value)
{
    SetAttributeValue(element, name, value);
}

std::string XmlDomHelper::GetAttribute(Node element, const std::string& qualifiedName)
{
    if (!element)
        return std::string();
    const pugi::xml_attribute attribute = element.attribute(qualifiedName.c_str());
    // A missing attribute and an empty value both give "".
    return attribute ? std::string(attribute.value()) : std::string();
}

std::string XmlDomHelper::LookupNamespace(Node node, const std::string& prefix)
{
    const std::string declaration = DeclarationName(prefix);
    // Walks from the node itself upward, so the nearest declaration wins and a redeclared prefix
    // shadows the outer one; the document node is skipped.
    for (Node n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute attribute = n.attribute(declaration.c_str());
        if (attribute)
            return attribute.value();
    }
    return std::string();
}
