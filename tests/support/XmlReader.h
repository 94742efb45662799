// A small, strict XML reader for the tests of an application manifest:
// elements, attributes, character data, comments and the XML declaration,
// with namespaces resolved as the system's loader resolves them. Whatever a
// manifest of ours never holds (a DOCTYPE, CDATA, processing instructions
// after the declaration, entities other than the five predefined ones and
// character references) is refused rather than guessed at.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct XmlAttribute {
    std::string prefix;  // empty when unprefixed
    std::string localName;
    std::string value;   // entities replaced
};

struct XmlElement {
    std::string prefix;
    std::string localName;
    std::string namespaceUri;  // resolved: the prefix's, or the default namespace in scope
    // Every attribute as written, namespace declarations included.
    std::vector<XmlAttribute> attributes;
    // The namespace declarations made on this element, in order: the prefix
    // ("" for xmlns="...") and the URI.
    std::vector<std::pair<std::string, std::string>> declarations;
    std::vector<XmlElement> children;
    std::string text;  // the character data directly inside, entities replaced

    // Children in the namespace `uri` named `localName`, in document order.
    std::vector<const XmlElement*> Children(const std::string& uri, const std::string& localName) const;
    // The first such child; null when there is none.
    const XmlElement* Child(const std::string& uri, const std::string& localName) const;
    // The value of the unprefixed attribute `name`; null when there is none.
    const std::string* Attribute(const std::string& name) const;
};

// Parses a whole document into its root element. False, with `error` saying
// where and what, on anything not well-formed or beyond the subset above.
bool ParseXml(const std::string& text, XmlElement& root, std::string& error);
