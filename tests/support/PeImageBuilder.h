// Builds PE32 image bytes in file layout, for the images no compiler makes:
// odd resource trees, broken headers, version blocks with wrong lengths.
//
// A test describes the structure and the builder does the arithmetic:
//
//   const VersionBlock version = VersionInfo({1, 2, 3, 4}, {
//       Block(u"StringFileInfo", {Block(u"040904B0", {Text(u"ProductName", u"Demo")})}),
//   });
//   const Bytes image = PeImage()
//       .Resources(Dir({Entry(Id(16), Dir({Entry(Id(1), Dir({Entry(Id(0x409), Data(version))}))}))}))
//       .Build();
//
// Header fields can be overridden after the layout is made (a wrong e_lfanew,
// a PE32+ magic, a section count that runs off the end) without disturbing
// the rest of the image.
//
// The builder spells the PE offsets itself, on purpose, instead of taking them
// from payload/PeLayout.h: a wrong offset there then shows as a failing test
// rather than as a reader and a builder that agree on the same mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pe {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Version blocks

struct ProductVersion {
    std::uint16_t major, minor, build, revision;
};

class VersionBlock {
public:
    VersionBlock(std::u16string key, std::uint16_t type, Bytes value, std::vector<VersionBlock> children);

    // wType as written (the value keeps its bytes; wValueLength follows the type).
    VersionBlock& Type(std::uint16_t type);
    // wLength as written instead of the real length (0, too short, too long).
    VersionBlock& Length(std::uint16_t length);
    // wValueLength as written instead of the real one.
    VersionBlock& ValueLength(std::uint16_t valueLength);

    // The block's bytes, laid out as if its first byte lay on a 4-byte boundary.
    Bytes Serialize() const;

private:
    std::u16string m_key;
    std::uint16_t m_type;
    Bytes m_value;
    std::vector<VersionBlock> m_children;
    std::optional<std::uint16_t> m_length;
    std::optional<std::uint16_t> m_valueLength;
};

// A block with a text value (wType 1), its terminating zero included.
VersionBlock Text(std::u16string key, std::u16string text);
// A text value written without a terminating zero.
VersionBlock UnterminatedText(std::u16string key, std::u16string text);
// A block with a binary value (wType 0).
VersionBlock Binary(std::u16string key, Bytes value, std::vector<VersionBlock> children = {});
// A block without a value, holding children (StringFileInfo, a string table).
VersionBlock Block(std::u16string key, std::vector<VersionBlock> children);
// The 52-byte VS_FIXEDFILEINFO.
Bytes FixedFileInfo(ProductVersion product, ProductVersion file);
// The root block "VS_VERSION_INFO" with its fixed file information.
VersionBlock VersionInfo(ProductVersion product, std::vector<VersionBlock> children);
VersionBlock VersionInfo(ProductVersion product, ProductVersion file, std::vector<VersionBlock> children);

// The strings a compiled version resource usually carries.
struct PluginStrings {
    std::u16string productName = u"Demo Plugin";
    std::u16string originalFilename = u"in_demo.dll";
    std::u16string stringTable = u"040904B0";
    std::uint16_t language = 0x0409;
    std::uint16_t codePage = 1200;
};

// A version resource as a resource compiler writes it: VS_VERSION_INFO with
// VS_FIXEDFILEINFO, StringFileInfo with one string table, VarFileInfo with
// its Translation.
VersionBlock NormalVersionInfo(ProductVersion product = {1, 2, 3, 4}, const PluginStrings& strings = {});

// ---------------------------------------------------------------------------
// Resource directory tree

class ResourceName {
public:
    static ResourceName Id(std::uint32_t id) { return ResourceName(id, {}, false); }
    static ResourceName Named(std::u16string name) { return ResourceName(0, std::move(name), true); }
    bool IsNamed() const { return m_named; }
    std::uint32_t IdValue() const { return m_id; }
    const std::u16string& Text() const { return m_text; }

private:
    ResourceName(std::uint32_t id, std::u16string text, bool named)
        : m_id(id), m_text(std::move(text)), m_named(named) {}
    std::uint32_t m_id;
    std::u16string m_text;
    bool m_named;
};

inline ResourceName Id(std::uint32_t id) { return ResourceName::Id(id); }
inline ResourceName Named(std::u16string name) { return ResourceName::Named(std::move(name)); }

struct ResourceDirectoryNode;
struct ResourceDataNode;

// Where an entry points: a lower directory, a data entry, or (for broken
// trees) a directory given by label or a raw offset from the root.
struct ResourceTarget {
    enum class Kind { Directory, Data, DirectoryLabel, DirectoryOffset, DataOffset };
    Kind kind;
    std::shared_ptr<ResourceDirectoryNode> directory;
    std::shared_ptr<ResourceDataNode> data;
    std::string label;
    std::uint32_t offset = 0;
};

struct ResourceEntry {
    ResourceName name;
    ResourceTarget target;
};

struct ResourceDirectoryNode {
    std::string label;  // for links back to this directory
    std::vector<ResourceEntry> entries;
    std::optional<std::uint16_t> namedCount;  // as written instead of the real counts
    std::optional<std::uint16_t> idCount;
};

struct ResourceDataNode {
    Bytes bytes;
    std::optional<std::uint32_t> rva;  // OffsetToData as written instead of the real RVA
    std::optional<std::uint32_t> size;
};

class Directory {
public:
    explicit Directory(std::vector<ResourceEntry> entries, std::string label = {});
    // NumberOfNamedEntries / NumberOfIdEntries as written.
    Directory& Counts(std::uint16_t named, std::uint16_t ids);
    operator ResourceTarget() const;  // NOLINT(google-explicit-constructor): reads as the tree it builds
    std::shared_ptr<ResourceDirectoryNode> Node() const { return m_node; }

private:
    std::shared_ptr<ResourceDirectoryNode> m_node;
};

class Data {
public:
    explicit Data(Bytes bytes);
    explicit Data(const VersionBlock& block) : Data(block.Serialize()) {}
    // OffsetToData of the data entry as written (an RVA anywhere).
    Data& Rva(std::uint32_t rva);
    Data& Size(std::uint32_t size);
    operator ResourceTarget() const;  // NOLINT(google-explicit-constructor)

private:
    std::shared_ptr<ResourceDataNode> m_node;
};

// Entries in the order the directory lists them; the builder puts named
// entries first, as the format requires, and counts both kinds.
inline ResourceEntry Entry(ResourceName name, ResourceTarget target) { return {std::move(name), std::move(target)}; }
inline Directory Dir(std::vector<ResourceEntry> entries) { return Directory(std::move(entries)); }
inline Directory LabeledDir(std::string label, std::vector<ResourceEntry> entries) {
    return Directory(std::move(entries), std::move(label));
}
// A link to a directory of the tree by its label ("root" is the root).
ResourceTarget LinkTo(std::string label);
// A lower directory or a data entry at a raw offset from the root directory.
ResourceTarget DirectoryAt(std::uint32_t offset);
ResourceTarget DataEntryAt(std::uint32_t offset);

// The usual tree: type 16, name 1, one language, the version data.
Directory VersionResourceTree(const VersionBlock& block, std::uint16_t language = 0x0409);
// The usual levels, with anything at the language entry.
Directory VersionResourceTree(ResourceTarget languageEntry, std::uint16_t language = 0x0409);

// Lays out a resource section whose first byte has the given RVA.
Bytes SerializeResources(const Directory& root, std::uint32_t sectionRva);

// ---------------------------------------------------------------------------
// Imports

// An import section whose first byte has the given RVA, as linkers lay it
// out: one 20-byte descriptor for each DLL and one of zeros after them, then
// each DLL's (empty) thunk list, then the names. The import directory entry
// points at its first byte and spans all of it.
Bytes SerializeImports(const std::vector<std::string>& dlls, std::uint32_t sectionRva);

// ---------------------------------------------------------------------------
// The image

struct Section {
    std::string name;
    Bytes content;
    // Fields as written; unset ones follow from the layout.
    std::optional<std::uint32_t> virtualAddress;
    std::optional<std::uint32_t> virtualSize;
    std::optional<std::uint32_t> sizeOfRawData;
    std::optional<std::uint32_t> pointerToRawData;
};

class PeImage {
public:
    PeImage();

    // A section of plain bytes, in table order.
    PeImage& AddSection(Section section);
    // The resource section (".rsrc"), laid out at its place in the table; the
    // resource data directory points at it unless ResourceRva says otherwise.
    PeImage& Resources(const Directory& root, Section fields = {});
    // The normal image: one resource section with NormalVersionInfo.
    static PeImage Normal(ProductVersion product = {1, 2, 3, 4}, const PluginStrings& strings = {});

    // Overrides of single header fields, applied after the layout.
    PeImage& DosMagic(std::uint16_t magic);
    PeImage& Lfanew(std::uint32_t offset);
    PeImage& NtSignature(std::uint32_t signature);
    PeImage& NumberOfSections(std::uint16_t count);
    PeImage& SizeOfOptionalHeader(std::uint16_t size);
    PeImage& OptionalMagic(std::uint16_t magic);
    PeImage& ResourceRva(std::uint32_t rva);
    // Any data directory entry, by index (1 imports, 2 resources, ...).
    PeImage& DataDirectory(unsigned index, std::uint32_t rva, std::uint32_t size);
    PeImage& NumberOfRvaAndSizes(std::uint32_t count);

    // Whether the last section's raw data is padded to the file alignment
    // (as linkers do). Unpadded, the image ends with the last resource byte.
    PeImage& PadLastSection(bool pad);

    Bytes Build() const;

private:
    struct PendingSection {
        Section fields;
        bool isResources = false;
        std::shared_ptr<ResourceDirectoryNode> resources;
    };
    std::vector<PendingSection> m_sections;
    bool m_padLast = true;
    std::optional<std::uint16_t> m_dosMagic;
    std::optional<std::uint32_t> m_lfanew;
    std::optional<std::uint32_t> m_ntSignature;
    std::optional<std::uint16_t> m_numberOfSections;
    std::optional<std::uint16_t> m_sizeOfOptionalHeader;
    std::optional<std::uint16_t> m_optionalMagic;
    std::optional<std::uint32_t> m_resourceRva;
    std::vector<std::pair<unsigned, std::pair<std::uint32_t, std::uint32_t>>> m_directories;
    std::optional<std::uint32_t> m_numberOfRvaAndSizes;
};

// Little-endian helpers for tests that patch bytes by hand.
void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
Bytes Utf16Bytes(const std::u16string& text);

}  // namespace pe
