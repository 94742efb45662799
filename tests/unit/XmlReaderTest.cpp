// The XML reader the manifest tests read the installer's manifest with: its
// namespaces must come out as the system's loader sees them, and what it
// cannot read must be refused, never half read.
#include "support/XmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlReader, ResolvesDefaultAndPrefixedNamespacesPerElement) {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- a comment -->\n"
        "<a xmlns=\"urn:one\" xmlns:p=\"urn:two\" v='1'>\n"
        "  <b/>\n"
        "  <p:c x=\"&lt;&amp;&quot;\"><d xmlns=\"urn:three\">true</d></p:c>\n"
        "</a>\n";
    XmlElement root;
    std::string error;
    ASSERT_TRUE(ParseXml(text, root, error)) << error;
    EXPECT_EQ("urn:one", root.namespaceUri);
    EXPECT_EQ("a", root.localName);
    ASSERT_EQ(2u, root.declarations.size());
    EXPECT_EQ("", root.declarations[0].first);
    EXPECT_EQ("p", root.declarations[1].first);
    ASSERT_NE(nullptr, root.Attribute("v"));
    EXPECT_EQ("1", *root.Attribute("v"));
    EXPECT_EQ(nullptr, root.Attribute("w"));
    ASSERT_NE(nullptr, root.Child("urn:one", "b"));
    const XmlElement* c = root.Child("urn:two", "c");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, root.Child("urn:one", "c"));
    ASSERT_NE(nullptr, c->Attribute("x"));
    EXPECT_EQ("<&\"", *c->Attribute("x"));
    const XmlElement* d = c->Child("urn:three", "d");
    ASSERT_NE(nullptr, d);
    EXPECT_EQ("true", d->text);
}

// The same namespace declared twice on one element is read (it is
// well-formed XML); the manifest test is what rejects it.
TEST(XmlReader, KeepsEveryDeclarationOfAnElement) {
    XmlElement root;
    std::string error;
    ASSERT_TRUE(ParseXml("<a xmlns=\"urn:x\" xmlns:y=\"urn:x\"><y:b/></a>", root, error)) << error;
    ASSERT_EQ(2u, root.declarations.size());
    EXPECT_EQ(root.declarations[0].second, root.declarations[1].second);
    ASSERT_EQ(1u, root.children.size());
    EXPECT_EQ("urn:x", root.children[0].namespaceUri);
}

struct Refused {
    const char* name;
    const char* text;
};

class XmlReaderRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(XmlReaderRefuses, Document) {
    XmlElement root;
    std::string error;
    EXPECT_FALSE(ParseXml(GetParam().text, root, error));
    EXPECT_FALSE(error.empty());
}

const Refused RefusedDocuments[] = {
    {"Empty", ""},
    {"Unclosed", "<a><b></b>"},
    {"ClosedByAnotherName", "<a></b>"},
    {"UndeclaredPrefix", "<p:a/>"},
    {"UndeclaredAttributePrefix", "<a q:v=\"1\"/>"},
    {"AttributeTwice", "<a v=\"1\" v=\"2\"/>"},
    {"UnquotedValue", "<a v=1/>"},
    {"NoBlankBetweenAttributes", "<a v=\"1\"w=\"2\"/>"},
    {"UnknownEntity", "<a>&nbsp;</a>"},
    {"CharacterReference", "<a>&#65;</a>"},
    {"Cdata", "<a><![CDATA[x]]></a>"},
    {"Doctype", "<!DOCTYPE a><a/>"},
    {"TwoRoots", "<a/><b/>"},
    {"UnendedComment", "<a/><!-- x"},
};

INSTANTIATE_TEST_SUITE_P(Table, XmlReaderRefuses, ::testing::ValuesIn(RefusedDocuments),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
