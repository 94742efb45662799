// pe32::ImportedDlls on images built byte by byte: the names in their order,
// images without imports, and import tables damaged in every place the
// reader looks.
#include "payload/PeImports.h"
#include "support/PeImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pe;

namespace {

constexpr std::uint32_t FirstSectionRva = 0x1000;  // where the builder puts the first section

struct Listed {
    std::vector<std::string> names;
    bool damaged = false;
};

Listed Read(const Bytes& image) {
    Listed listed;
    pe32::ImportedDlls imports(ByteView(image.data(), image.size()));
    ByteView name;
    while (imports.Next(name)) {
        std::string text(name.Size(), '\0');
        name.CopyTo(reinterpret_cast<std::uint8_t*>(text.data()));
        listed.names.push_back(text);
    }
    listed.damaged = imports.Damaged();
    return listed;
}

Section Idata(Bytes content) {
    Section section;
    section.name = ".idata";
    section.content = std::move(content);
    return section;
}

// An image whose only section holds `content`, the import directory pointing
// at `directoryRva`.
Bytes ImageWithSection(Bytes content, std::uint32_t directoryRva = FirstSectionRva, bool padded = true) {
    const auto size = static_cast<std::uint32_t>(content.size());
    return PeImage().AddSection(Idata(std::move(content))).DataDirectory(1, directoryRva, size)
        .PadLastSection(padded).Build();
}

Bytes ImageImporting(const std::vector<std::string>& dlls) {
    return ImageWithSection(SerializeImports(dlls, FirstSectionRva));
}

// The field at `offset` of descriptor `index` in a section of SerializeImports.
void SetDescriptorField(Bytes& section, std::size_t index, std::size_t offset, std::uint32_t value) {
    PutU32(section, 20 * index + offset, value);
}

std::vector<std::string> Many(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.push_back("d" + std::to_string(i) + ".dll");
    return names;
}

struct ImportCase {
    const char* name;
    std::function<Bytes()> image;
    Listed expected;
};

const std::vector<std::string> twoDlls = {"KERNEL32.dll", "libstdc++-6.dll"};

const ImportCase cases[] = {
    {"TwoDllsInOrder", [] { return ImageImporting(twoDlls); }, {twoDlls, false}},
    {"NoImportDirectory", [] { return PeImage::Normal().Build(); }, {{}, false}},
    {"EmptyList", [] { return ImageImporting({}); }, {{}, false}},
    {"ImportEntryNotCounted",
     [] {
         return PeImage().AddSection(Idata(SerializeImports(twoDlls, FirstSectionRva)))
             .DataDirectory(1, FirstSectionRva, 64).NumberOfRvaAndSizes(1).Build();
     },
     {{}, false}},
    {"Pe32Plus",
     [] {
         return PeImage().AddSection(Idata(SerializeImports(twoDlls, FirstSectionRva)))
             .DataDirectory(1, FirstSectionRva, 64).OptionalMagic(0x20B).Build();
     },
     {{}, false}},
    {"LongestName", [] { return ImageImporting({std::string(256, 'a')}); }, {{std::string(256, 'a')}, false}},
    {"MostDlls", [] { return ImageImporting(Many(1024)); }, {Many(1024), false}},
    // Damaged: what was read before the damage is still listed.
    {"DirectoryInNoSection", [] { return ImageWithSection(SerializeImports(twoDlls, FirstSectionRva), 0x9000); },
     {{}, true}},
    {"NameInNoSection",
     [] {
         Bytes section = SerializeImports(twoDlls, FirstSectionRva);
         SetDescriptorField(section, 1, 12, 0x9000);
         return ImageWithSection(section);
     },
     {{"KERNEL32.dll"}, true}},
    {"NameInTheHeaders",
     [] {
         Bytes section = SerializeImports(twoDlls, FirstSectionRva);
         SetDescriptorField(section, 0, 12, 0x10);
         return ImageWithSection(section);
     },
     {{}, true}},
    {"EmptyName", [] { return ImageImporting({"KERNEL32.dll", ""}); },
     {{"KERNEL32.dll"}, true}},
    {"NameTooLong", [] { return ImageImporting({"a.dll", std::string(257, 'a')}); }, {{"a.dll"}, true}},
    {"TooManyDlls", [] { return ImageImporting(Many(1025)); }, {Many(1024), true}},
    // The file ends inside the last name: unpadded, the section's raw data
    // ends there too; with SizeOfRawData larger than the file, the file's end
    // still bounds the read.
    {"NameRunsToTheFileEnd",
     [] {
         Bytes section = SerializeImports({"KERNEL32.dll"}, FirstSectionRva);
         section.pop_back();
         return ImageWithSection(section, FirstSectionRva, false);
     },
     {{}, true}},
    {"RawSizeBeyondTheFile",
     [] {
         Bytes section = SerializeImports({"KERNEL32.dll"}, FirstSectionRva);
         section.pop_back();
         Section fields = Idata(section);
         fields.sizeOfRawData = 0x100000;
         return PeImage().AddSection(fields).DataDirectory(1, FirstSectionRva, 64).PadLastSection(false).Build();
     },
     {{}, true}},
    {"NoRawData",
     [] {
         Section fields = Idata(SerializeImports(twoDlls, FirstSectionRva));
         fields.pointerToRawData = 0;
         return PeImage().AddSection(fields).DataDirectory(1, FirstSectionRva, 64).Build();
     },
     {{}, true}},
    // No entry of zeros: the array runs on to the section's end, which cuts
    // its fourth entry short. The name lies before the array.
    {"NoEndEntry",
     [] {
         Bytes section = {'a', '.', 'd', 'l', 'l', 0, 0, 0};
         for (int i = 0; i < 3; ++i) {
             Bytes entry(20, 0);
             PutU32(entry, 12, FirstSectionRva);
             PutU32(entry, 16, FirstSectionRva + 6);
             section.insert(section.end(), entry.begin(), entry.end());
         }
         section.insert(section.end(), 8, 1);
         return ImageWithSection(section, FirstSectionRva + 8, false);
     },
     {{"a.dll", "a.dll", "a.dll"}, true}},
};

class ImportedDlls : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportedDlls, Lists) {
    const Listed listed = Read(GetParam().image());
    EXPECT_EQ(listed.names, GetParam().expected.names);
    EXPECT_EQ(listed.damaged, GetParam().expected.damaged);
}

INSTANTIATE_TEST_SUITE_P(PeImports, ImportedDlls, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

}  // namespace
