#include "XmlReader.h"

#include <cstddef>
#include <cstring>

namespace {

const char XmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

// The namespace bindings in scope: (prefix, URI), innermost last.
using Scope = std::vector<std::pair<std::string, std::string>>;

class Parser {
public:
    Parser(const std::string& text, std::string& error) : m_text(text), m_error(error) {}

    bool Document(XmlElement& root) {
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_at = 3;
        if (Starts("<?xml")) {
            const std::size_t end = m_text.find("?>", m_at);
            if (end == std::string::npos) return Fail("the XML declaration does not end");
            m_at = end + 2;
        }
        if (!Misc()) return false;
        if (!Starts("<")) return Fail("no root element");
        Scope scope = {{"xml", XmlNamespace}};
        if (!Element(scope, root)) return false;
        if (!Misc()) return false;
        return m_at == m_text.size() || Fail("content after the root element");
    }

private:
    bool Fail(const std::string& what) {
        m_error = what + " (at byte " + std::to_string(m_at) + ")";
        return false;
    }
    bool Starts(const char* s) const { return m_text.compare(m_at, std::strlen(s), s) == 0; }
    bool AtEnd() const { return m_at >= m_text.size(); }
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(m_text[m_at])) ++m_at;
    }

    // Blanks and comments between the parts of the document.
    bool Misc() {
        for (;;) {
            SkipSpace();
            if (Starts("<!--")) {
                if (!Comment()) return false;
            } else if (Starts("<?") || Starts("<!")) {
                return Fail("a processing instruction or declaration this reader does not take");
            } else {
                return true;
            }
        }
    }

    bool Comment() {
        const std::size_t end = m_text.find("-->", m_at + 4);
        if (end == std::string::npos) return Fail("a comment does not end");
        m_at = end + 3;
        return true;
    }

    bool Name(std::string& prefix, std::string& local) {
        const std::size_t start = m_at;
        while (!AtEnd() && IsNameChar(m_text[m_at])) ++m_at;
        const std::string name = m_text.substr(start, m_at - start);
        const std::size_t colon = name.find(':');
        if (name.empty() || name[0] == '-' || name[0] == '.' || (name[0] >= '0' && name[0] <= '9'))
            return Fail("a name expected");
        if (colon == std::string::npos) {
            prefix.clear();
            local = name;
        } else {
            prefix = name.substr(0, colon);
            local = name.substr(colon + 1);
            if (prefix.empty() || local.empty() || local.find(':') != std::string::npos)
                return Fail("the name \"" + name + "\" is not a qualified name");
        }
        return true;
    }

    // Character data up to `stop`, with the five predefined entities replaced.
    bool Characters(char stop, std::string& out) {
        while (!AtEnd() && m_text[m_at] != stop) {
            const char c = m_text[m_at];
            if (c == '<') return Fail("'<' inside a value");
            if (c != '&') {
                out += c;
                ++m_at;
                continue;
            }
            static const struct {
                const char* entity;
                char ch;
            } Entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            for (const auto& e : Entities) {
                if (Starts(e.entity)) {
                    out += e.ch;
                    m_at += std::strlen(e.entity);
                    known = true;
                    break;
                }
            }
            if (!known) return Fail("an entity or character reference this reader does not take");
        }
        return true;
    }

    static const std::string* Lookup(const Scope& scope, const std::string& prefix) {
        for (auto it = scope.rbegin(); it != scope.rend(); ++it)
            if (it->first == prefix) return &it->second;
        return nullptr;
    }

    bool Element(const Scope& outer, XmlElement& element) {
        ++m_at;  // '<'
        if (!Name(element.prefix, element.localName)) return false;
        for (;;) {
            const std::size_t before = m_at;
            SkipSpace();
            if (Starts("/>") || Starts(">")) break;
            if (m_at == before) return Fail("blank expected between attributes");
            XmlAttribute attribute;
            if (!Name(attribute.prefix, attribute.localName)) return false;
            SkipSpace();
            if (!Starts("=")) return Fail("'=' expected after an attribute name");
            ++m_at;
            SkipSpace();
            if (AtEnd() || (m_text[m_at] != '"' && m_text[m_at] != '\'')) return Fail("a quoted value expected");
            const char quote = m_text[m_at++];
            if (!Characters(quote, attribute.value)) return false;
            if (AtEnd()) return Fail("a value does not end");
            ++m_at;
            for (const XmlAttribute& seen : element.attributes)
                if (seen.prefix == attribute.prefix && seen.localName == attribute.localName)
                    return Fail("the attribute \"" + attribute.localName + "\" is written twice");
            if (attribute.prefix.empty() && attribute.localName == "xmlns")
                element.declarations.emplace_back("", attribute.value);
            else if (attribute.prefix == "xmlns")
                element.declarations.emplace_back(attribute.localName, attribute.value);
            element.attributes.push_back(attribute);
        }

        Scope scope = outer;
        for (const auto& declaration : element.declarations) {
            if (!declaration.first.empty() && declaration.second.empty())
                return Fail("the prefix \"" + declaration.first + "\" is bound to no namespace");
            scope.push_back(declaration);
        }
        const std::string* uri = Lookup(scope, element.prefix);
        if (!element.prefix.empty() && !uri) return Fail("the prefix \"" + element.prefix + "\" is not declared");
        element.namespaceUri = uri ? *uri : std::string();
        for (const XmlAttribute& attribute : element.attributes)
            if (!attribute.prefix.empty() && attribute.prefix != "xmlns" && !Lookup(scope, attribute.prefix))
                return Fail("the prefix \"" + attribute.prefix + "\" is not declared");

        if (Starts("/>")) {
            m_at += 2;
            return true;
        }
        ++m_at;  // '>'
        for (;;) {
            if (!Characters('<', element.text)) return false;
            if (AtEnd()) return Fail("the element \"" + element.localName + "\" does not end");
            if (Starts("<!--")) {
                if (!Comment()) return false;
            } else if (Starts("</")) {
                m_at += 2;
                std::string prefix, local;
                if (!Name(prefix, local)) return false;
                if (prefix != element.prefix || local != element.localName)
                    return Fail("the element \"" + element.localName + "\" is closed by another name");
                SkipSpace();
                if (!Starts(">")) return Fail("'>' expected");
                ++m_at;
                return true;
            } else if (Starts("<?") || Starts("<!")) {
                return Fail("CDATA or a processing instruction, which this reader does not take");
            } else {
                element.children.emplace_back();
                if (!Element(scope, element.children.back())) return false;
            }
        }
    }

    const std::string& m_text;
    std::string& m_error;
    std::size_t m_at = 0;
};

}  // namespace

std::vector<const XmlElement*> XmlElement::Children(const std::string& uri, const std::string& name) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children)
        if (child.namespaceUri == uri && child.localName == name) found.push_back(&child);
    return found;
}

const XmlElement* XmlElement::Child(const std::string& uri, const std::string& name) const {
    const std::vector<const XmlElement*> found = Children(uri, name);
    return found.empty() ? nullptr : found.front();
}

const std::string* XmlElement::Attribute(const std::string& name) const {
    for (const XmlAttribute& attribute : attributes)
        if (attribute.prefix.empty() && attribute.localName == name) return &attribute.value;
    return nullptr;
}

bool ParseXml(const std::string& text, XmlElement& root, std::string& error) {
    root = XmlElement();
    return Parser(text, error).Document(root);
}
