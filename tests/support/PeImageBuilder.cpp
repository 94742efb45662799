#include "PeImageBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace pe {

namespace {

constexpr std::uint32_t FileAlignment = 0x200;
constexpr std::uint32_t SectionAlignment = 0x1000;
constexpr std::uint32_t NtHeadersOffset = 0x40;
constexpr std::uint16_t Pe32OptionalHeaderSize = 224;
constexpr std::size_t SectionHeaderSize = 40;
constexpr std::uint32_t SubdirectoryBit = 0x80000000u;

std::uint32_t AlignTo(std::uint32_t value, std::uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

void PadTo(Bytes& bytes, std::size_t alignment) {
    while (bytes.size() % alignment != 0) bytes.push_back(0);
}

void AppendUtf16(Bytes& bytes, const std::u16string& text) {
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
}

void Grow(Bytes& bytes, std::size_t size) {
    if (bytes.size() < size) bytes.resize(size, 0);
}

// A description the format cannot hold is a mistake in the test itself.
[[noreturn]] void Unbuildable(const char* what) {
    std::fprintf(stderr, "PeImageBuilder: %s\n", what);
    std::abort();
}

}  // namespace

void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    Grow(bytes, offset + 2);
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes Utf16Bytes(const std::u16string& text) {
    Bytes bytes;
    AppendUtf16(bytes, text);
    return bytes;
}

// ---------------------------------------------------------------------------
// Version blocks

VersionBlock::VersionBlock(std::u16string key, std::uint16_t type, Bytes value, std::vector<VersionBlock> children)
    : m_key(std::move(key)), m_type(type), m_value(std::move(value)), m_children(std::move(children)) {}

VersionBlock& VersionBlock::Type(std::uint16_t type) {
    m_type = type;
    return *this;
}

VersionBlock& VersionBlock::Length(std::uint16_t length) {
    m_length = length;
    return *this;
}

VersionBlock& VersionBlock::ValueLength(std::uint16_t valueLength) {
    m_valueLength = valueLength;
    return *this;
}

Bytes VersionBlock::Serialize() const {
    Bytes out(6, 0);
    AppendUtf16(out, m_key);
    out.push_back(0);
    out.push_back(0);
    PadTo(out, 4);
    out.insert(out.end(), m_value.begin(), m_value.end());
    for (const VersionBlock& child : m_children) {
        PadTo(out, 4);
        const Bytes bytes = child.Serialize();
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (out.size() > 0xFFFF) Unbuildable("version block longer than wLength can say");
    const std::uint16_t valueLength =
        m_valueLength ? *m_valueLength : static_cast<std::uint16_t>(m_type == 1 ? m_value.size() / 2 : m_value.size());
    PutU16(out, 0, m_length ? *m_length : static_cast<std::uint16_t>(out.size()));
    PutU16(out, 2, valueLength);
    PutU16(out, 4, m_type);
    return out;
}

VersionBlock Text(std::u16string key, std::u16string text) {
    Bytes value = Utf16Bytes(text);
    value.push_back(0);
    value.push_back(0);
    return VersionBlock(std::move(key), 1, std::move(value), {});
}

VersionBlock UnterminatedText(std::u16string key, std::u16string text) {
    return VersionBlock(std::move(key), 1, Utf16Bytes(text), {});
}

VersionBlock Binary(std::u16string key, Bytes value, std::vector<VersionBlock> children) {
    return VersionBlock(std::move(key), 0, std::move(value), std::move(children));
}

VersionBlock Block(std::u16string key, std::vector<VersionBlock> children) {
    return VersionBlock(std::move(key), 1, {}, std::move(children));
}

Bytes FixedFileInfo(ProductVersion product, ProductVersion file) {
    Bytes info(52, 0);
    PutU32(info, 0, 0xFEEF04BDu);  // dwSignature
    PutU32(info, 4, 0x00010000u);  // dwStrucVersion
    PutU32(info, 8, static_cast<std::uint32_t>(file.major) << 16 | file.minor);
    PutU32(info, 12, static_cast<std::uint32_t>(file.build) << 16 | file.revision);
    PutU32(info, 16, static_cast<std::uint32_t>(product.major) << 16 | product.minor);
    PutU32(info, 20, static_cast<std::uint32_t>(product.build) << 16 | product.revision);
    PutU32(info, 24, 0x3F);        // dwFileFlagsMask
    PutU32(info, 32, 0x00040004);  // dwFileOS: VOS_NT_WINDOWS32
    PutU32(info, 36, 2);           // dwFileType: VFT_DLL
    return info;
}

VersionBlock VersionInfo(ProductVersion product, std::vector<VersionBlock> children) {
    return VersionInfo(product, product, std::move(children));
}

VersionBlock VersionInfo(ProductVersion product, ProductVersion file, std::vector<VersionBlock> children) {
    return Binary(u"VS_VERSION_INFO", FixedFileInfo(product, file), std::move(children));
}

VersionBlock NormalVersionInfo(ProductVersion product, const PluginStrings& strings) {
    Bytes translation;
    PutU16(translation, 0, strings.language);
    PutU16(translation, 2, strings.codePage);
    return VersionInfo(product, {
                                    Block(u"StringFileInfo",
                                          {
                                              Block(strings.stringTable,
                                                    {
                                                        Text(u"CompanyName", u"Plug-in Installer tests"),
                                                        Text(u"FileDescription", u"Demo input plug-in"),
                                                        Text(u"FileVersion", u"9.8.7.6"),
                                                        Text(u"InternalName", u"in_demo"),
                                                        Text(u"OriginalFilename", strings.originalFilename),
                                                        Text(u"ProductName", strings.productName),
                                                        Text(u"ProductVersion", u"9.8.7.6"),
                                                    }),
                                          }),
                                    Block(u"VarFileInfo", {Binary(u"Translation", translation)}),
                                });
}

// ---------------------------------------------------------------------------
// Resource directory tree

Directory::Directory(std::vector<ResourceEntry> entries, std::string label)
    : m_node(std::make_shared<ResourceDirectoryNode>()) {
    m_node->label = std::move(label);
    m_node->entries = std::move(entries);
}

Directory& Directory::Counts(std::uint16_t named, std::uint16_t ids) {
    m_node->namedCount = named;
    m_node->idCount = ids;
    return *this;
}

Directory::operator ResourceTarget() const {
    ResourceTarget target{ResourceTarget::Kind::Directory, m_node, nullptr, {}, 0};
    return target;
}

Data::Data(Bytes bytes) : m_node(std::make_shared<ResourceDataNode>()) { m_node->bytes = std::move(bytes); }

Data& Data::Rva(std::uint32_t rva) {
    m_node->rva = rva;
    return *this;
}

Data& Data::Size(std::uint32_t size) {
    m_node->size = size;
    return *this;
}

Data::operator ResourceTarget() const {
    ResourceTarget target{ResourceTarget::Kind::Data, nullptr, m_node, {}, 0};
    return target;
}

ResourceTarget LinkTo(std::string label) {
    return ResourceTarget{ResourceTarget::Kind::DirectoryLabel, nullptr, nullptr, std::move(label), 0};
}

ResourceTarget DirectoryAt(std::uint32_t offset) {
    return ResourceTarget{ResourceTarget::Kind::DirectoryOffset, nullptr, nullptr, {}, offset};
}

ResourceTarget DataEntryAt(std::uint32_t offset) {
    return ResourceTarget{ResourceTarget::Kind::DataOffset, nullptr, nullptr, {}, offset};
}

Directory VersionResourceTree(const VersionBlock& block, std::uint16_t language) {
    return VersionResourceTree(Data(block), language);
}

Directory VersionResourceTree(ResourceTarget languageEntry, std::uint16_t language) {
    return Dir({Entry(Id(16), Dir({Entry(Id(1), Dir({Entry(Id(language), std::move(languageEntry))}))}))});
}

namespace {

Bytes SerializeTree(const ResourceDirectoryNode& root, std::uint32_t sectionRva) {
    // Breadth first: directories, then name strings, then data entries, then
    // the data itself, so the last data ends the section.
    struct Placed {
        const ResourceDirectoryNode* node;
        std::vector<const ResourceEntry*> entries;  // named first
        std::size_t offset;
    };
    std::vector<Placed> directories;
    std::map<const ResourceDirectoryNode*, std::size_t> directoryOffset;
    std::map<std::string, std::size_t> labelOffset;
    std::vector<const ResourceDataNode*> dataNodes;

    std::size_t cursor = 0;
    directories.push_back({&root, {}, 0});
    for (std::size_t i = 0; i < directories.size(); ++i) {
        Placed& placed = directories[i];
        for (const ResourceEntry& e : placed.node->entries)
            if (e.name.IsNamed()) placed.entries.push_back(&e);
        for (const ResourceEntry& e : placed.node->entries)
            if (!e.name.IsNamed()) placed.entries.push_back(&e);
        placed.offset = cursor;
        directoryOffset[placed.node] = cursor;
        if (!placed.node->label.empty()) labelOffset[placed.node->label] = cursor;
        cursor += 16 + 8 * placed.entries.size();
        // Copy before push_back: growing `directories` moves `placed`.
        const std::vector<const ResourceEntry*> entries = placed.entries;
        for (const ResourceEntry* e : entries) {
            if (e->target.kind == ResourceTarget::Kind::Directory)
                directories.push_back({e->target.directory.get(), {}, 0});
            else if (e->target.kind == ResourceTarget::Kind::Data)
                dataNodes.push_back(e->target.data.get());
        }
    }
    labelOffset["root"] = 0;

    std::map<const ResourceEntry*, std::size_t> nameOffset;
    for (const Placed& placed : directories) {
        for (const ResourceEntry* e : placed.entries) {
            if (!e->name.IsNamed()) continue;
            cursor = AlignTo(static_cast<std::uint32_t>(cursor), 2);
            nameOffset[e] = cursor;
            cursor += 2 + 2 * e->name.Text().size();
        }
    }
    std::map<const ResourceDataNode*, std::size_t> dataEntryOffset;
    for (const ResourceDataNode* data : dataNodes) {
        cursor = AlignTo(static_cast<std::uint32_t>(cursor), 4);
        dataEntryOffset[data] = cursor;
        cursor += 16;
    }
    std::map<const ResourceDataNode*, std::size_t> dataOffset;
    for (const ResourceDataNode* data : dataNodes) {
        cursor = AlignTo(static_cast<std::uint32_t>(cursor), 8);
        dataOffset[data] = cursor;
        cursor += data->bytes.size();
    }

    Bytes out(cursor, 0);
    for (const Placed& placed : directories) {
        std::uint16_t named = 0, ids = 0;
        for (const ResourceEntry* e : placed.entries) ++(e->name.IsNamed() ? named : ids);
        PutU16(out, placed.offset + 12, placed.node->namedCount ? *placed.node->namedCount : named);
        PutU16(out, placed.offset + 14, placed.node->idCount ? *placed.node->idCount : ids);
        std::size_t at = placed.offset + 16;
        for (const ResourceEntry* e : placed.entries) {
            const std::uint32_t name =
                e->name.IsNamed() ? (SubdirectoryBit | static_cast<std::uint32_t>(nameOffset[e])) : e->name.IdValue();
            std::uint32_t target = 0;
            switch (e->target.kind) {
                case ResourceTarget::Kind::Directory:
                    target = SubdirectoryBit | static_cast<std::uint32_t>(directoryOffset[e->target.directory.get()]);
                    break;
                case ResourceTarget::Kind::Data:
                    target = static_cast<std::uint32_t>(dataEntryOffset[e->target.data.get()]);
                    break;
                case ResourceTarget::Kind::DirectoryLabel: {
                    const auto found = labelOffset.find(e->target.label);
                    if (found == labelOffset.end())
                        Unbuildable("link to a directory label that the tree does not have");
                    target = SubdirectoryBit | static_cast<std::uint32_t>(found->second);
                    break;
                }
                case ResourceTarget::Kind::DirectoryOffset:
                    target = SubdirectoryBit | e->target.offset;
                    break;
                case ResourceTarget::Kind::DataOffset:
                    target = e->target.offset;
                    break;
            }
            PutU32(out, at, name);
            PutU32(out, at + 4, target);
            at += 8;
        }
        for (const ResourceEntry* e : placed.entries) {
            if (!e->name.IsNamed()) continue;
            const std::size_t offset = nameOffset[e];
            PutU16(out, offset, static_cast<std::uint16_t>(e->name.Text().size()));
            const Bytes text = Utf16Bytes(e->name.Text());
            for (std::size_t i = 0; i < text.size(); ++i) out[offset + 2 + i] = text[i];
        }
    }
    for (const ResourceDataNode* data : dataNodes) {
        const std::size_t entry = dataEntryOffset[data];
        const std::size_t offset = dataOffset[data];
        PutU32(out, entry, data->rva ? *data->rva : sectionRva + static_cast<std::uint32_t>(offset));
        PutU32(out, entry + 4, data->size ? *data->size : static_cast<std::uint32_t>(data->bytes.size()));
        for (std::size_t i = 0; i < data->bytes.size(); ++i) out[offset + i] = data->bytes[i];
    }
    return out;
}

}  // namespace

Bytes SerializeResources(const Directory& root, std::uint32_t sectionRva) {
    return SerializeTree(*root.Node(), sectionRva);
}

// ---------------------------------------------------------------------------
// Imports

Bytes SerializeImports(const std::vector<std::string>& dlls, std::uint32_t sectionRva) {
    // The descriptors, then a thunk list of one zero entry (4 bytes) for each DLL.
    const std::size_t thunks = 20 * (dlls.size() + 1);
    Bytes section(thunks + 4 * dlls.size(), 0);
    for (std::size_t i = 0; i < dlls.size(); ++i) {
        const std::uint32_t name = sectionRva + static_cast<std::uint32_t>(section.size());
        section.insert(section.end(), dlls[i].begin(), dlls[i].end());
        section.push_back(0);
        const std::uint32_t thunk = sectionRva + static_cast<std::uint32_t>(thunks + 4 * i);
        PutU32(section, 20 * i + 0, thunk);   // OriginalFirstThunk
        PutU32(section, 20 * i + 12, name);   // Name
        PutU32(section, 20 * i + 16, thunk);  // FirstThunk
    }
    return section;
}

// ---------------------------------------------------------------------------
// The image

PeImage::PeImage() = default;

PeImage& PeImage::AddSection(Section section) {
    m_sections.push_back({std::move(section), false, nullptr});
    return *this;
}

PeImage& PeImage::Resources(const Directory& root, Section fields) {
    if (fields.name.empty()) fields.name = ".rsrc";
    m_sections.push_back({std::move(fields), true, root.Node()});
    return *this;
}

PeImage PeImage::Normal(ProductVersion product, const PluginStrings& strings) {
    PeImage image;
    image.Resources(VersionResourceTree(NormalVersionInfo(product, strings), strings.language));
    return image;
}

PeImage& PeImage::DosMagic(std::uint16_t magic) {
    m_dosMagic = magic;
    return *this;
}
PeImage& PeImage::Lfanew(std::uint32_t offset) {
    m_lfanew = offset;
    return *this;
}
PeImage& PeImage::NtSignature(std::uint32_t signature) {
    m_ntSignature = signature;
    return *this;
}
PeImage& PeImage::NumberOfSections(std::uint16_t count) {
    m_numberOfSections = count;
    return *this;
}
PeImage& PeImage::SizeOfOptionalHeader(std::uint16_t size) {
    m_sizeOfOptionalHeader = size;
    return *this;
}
PeImage& PeImage::OptionalMagic(std::uint16_t magic) {
    m_optionalMagic = magic;
    return *this;
}
PeImage& PeImage::ResourceRva(std::uint32_t rva) {
    m_resourceRva = rva;
    return *this;
}
PeImage& PeImage::DataDirectory(unsigned index, std::uint32_t rva, std::uint32_t size) {
    m_directories.push_back({index, {rva, size}});
    return *this;
}
PeImage& PeImage::NumberOfRvaAndSizes(std::uint32_t count) {
    m_numberOfRvaAndSizes = count;
    return *this;
}
PeImage& PeImage::PadLastSection(bool pad) {
    m_padLast = pad;
    return *this;
}

Bytes PeImage::Build() const {
    const std::size_t count = m_sections.size();
    const std::size_t optional = NtHeadersOffset + 24;
    const std::size_t table = optional + Pe32OptionalHeaderSize;
    const std::uint32_t sizeOfHeaders =
        AlignTo(static_cast<std::uint32_t>(table + SectionHeaderSize * count), FileAlignment);

    Bytes image(sizeOfHeaders, 0);
    std::uint32_t nextRva = SectionAlignment;
    std::uint32_t resourceRva = 0, resourceSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PendingSection& pending = m_sections[i];
        const Section& s = pending.fields;
        const std::uint32_t rva = s.virtualAddress ? *s.virtualAddress : nextRva;
        Bytes bytes = s.content;
        if (pending.isResources) {
            bytes = SerializeTree(*pending.resources, rva);
            resourceRva = rva;
            resourceSize = static_cast<std::uint32_t>(bytes.size());
        }
        const std::uint32_t filePos = static_cast<std::uint32_t>(image.size());
        const bool last = i + 1 == count;
        const std::uint32_t padded = (last && !m_padLast)
                                         ? static_cast<std::uint32_t>(bytes.size())
                                         : AlignTo(static_cast<std::uint32_t>(bytes.size()), FileAlignment);
        image.insert(image.end(), bytes.begin(), bytes.end());
        image.resize(filePos + padded, 0);

        const std::uint32_t virtualSize = s.virtualSize ? *s.virtualSize : static_cast<std::uint32_t>(bytes.size());
        const std::size_t header = table + SectionHeaderSize * i;
        for (std::size_t c = 0; c < 8 && c < s.name.size(); ++c)
            image[header + c] = static_cast<std::uint8_t>(s.name[c]);
        PutU32(image, header + 8, virtualSize);
        PutU32(image, header + 12, rva);
        PutU32(image, header + 16, s.sizeOfRawData ? *s.sizeOfRawData : padded);
        PutU32(image, header + 20, s.pointerToRawData ? *s.pointerToRawData : (bytes.empty() ? 0 : filePos));
        PutU32(image, header + 36, 0x40000040u);  // initialized data, readable
        const std::uint32_t end = rva + AlignTo(virtualSize ? virtualSize : 1, SectionAlignment);
        if (end > nextRva) nextRva = end;
    }

    // DOS header.
    PutU16(image, 0, m_dosMagic ? *m_dosMagic : 0x5A4D);
    PutU32(image, 60, m_lfanew ? *m_lfanew : NtHeadersOffset);
    // NT headers and file header.
    PutU32(image, NtHeadersOffset, m_ntSignature ? *m_ntSignature : 0x00004550u);
    PutU16(image, NtHeadersOffset + 4, 0x014C);  // i386
    PutU16(image, NtHeadersOffset + 6, m_numberOfSections ? *m_numberOfSections : static_cast<std::uint16_t>(count));
    PutU16(image, NtHeadersOffset + 20, m_sizeOfOptionalHeader ? *m_sizeOfOptionalHeader : Pe32OptionalHeaderSize);
    PutU16(image, NtHeadersOffset + 22, 0x2102);  // executable, 32-bit, DLL
    // Optional header (PE32).
    PutU16(image, optional + 0, m_optionalMagic ? *m_optionalMagic : 0x010B);
    PutU32(image, optional + 28, 0x10000000u);  // ImageBase
    PutU32(image, optional + 32, SectionAlignment);
    PutU32(image, optional + 36, FileAlignment);
    PutU16(image, optional + 40, 4);        // operating system version 4.0
    PutU16(image, optional + 48, 4);        // subsystem version 4.0
    PutU32(image, optional + 56, nextRva);  // SizeOfImage
    PutU32(image, optional + 60, sizeOfHeaders);
    PutU16(image, optional + 68, 2);  // Windows GUI
    PutU32(image, optional + 72, 0x100000);
    PutU32(image, optional + 76, 0x1000);
    PutU32(image, optional + 80, 0x100000);
    PutU32(image, optional + 84, 0x1000);
    PutU32(image, optional + 92, m_numberOfRvaAndSizes ? *m_numberOfRvaAndSizes : 16);
    PutU32(image, optional + 96 + 2 * 8, m_resourceRva ? *m_resourceRva : resourceRva);
    PutU32(image, optional + 96 + 2 * 8 + 4, resourceSize);
    for (const auto& [index, entry] : m_directories) {
        PutU32(image, optional + 96 + index * 8, entry.first);
        PutU32(image, optional + 96 + index * 8 + 4, entry.second);
    }
    return image;
}

}  // namespace pe
