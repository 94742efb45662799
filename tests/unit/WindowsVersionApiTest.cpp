// The reader against the system's own version API (GetFileVersionInfoA and
// VerQueryValueA), on the sample plug-in and on built images written to disk,
// for the fields both mean the same way: the product name and the original
// file name of the first language, and the product version numbers.
#include "app/StartupChecks.h"
#include "app/WindowsTextRules.h"
#include "payload/PayloadSlot.h"
#include "payload/VersionReader.h"
#include "support/IdentityReading.h"
#include "support/PeImageBuilder.h"
#include "support/TestBuffers.h"
#include "support/win32/Files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace pe;

namespace {

const std::string FixtureDir = UNIT_FIXTURE_DIR;

std::string QueryString(const std::vector<char>& data, unsigned language, unsigned codePage, const char* name) {
    char path[96];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(data.data(), path, &value, &length) || !value) return {};
    return static_cast<const char*>(value);
}

// The identity as the version API gives it, formatted as the reader does.
Identity ReadWithVersionApi(const std::string& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0) {
        ADD_FAILURE() << "GetFileVersionInfoSizeA failed on " << path << ": error " << ::GetLastError();
        return {};
    }
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, data.data())) {
        ADD_FAILURE() << "GetFileVersionInfoA failed on " << path;
        return {};
    }
    Identity identity;
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueA(data.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        char text[40];
        std::snprintf(text, sizeof text, "v%u.%u%u", HIWORD(fixed->dwProductVersionMS),
                      LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS));
        identity.version = text;
    }
    if (::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
        const auto* translation = static_cast<const WORD*>(value);
        identity.product = QueryString(data, translation[0], translation[1], "ProductName");
        identity.original = QueryString(data, translation[0], translation[1], "OriginalFilename");
    }
    return identity;
}

// A built image in a file of its own, removed again at the end of the test.
class ImageFile {
public:
    explicit ImageFile(const Bytes& image) : m_path(m_folder / "image.dll") { MakeFile(m_path, image); }
    const std::string& Path() const { return m_path; }

private:
    TempFolder m_folder{"unit-version-api"};
    std::string m_path;
};

void ExpectReaderAgreesWithApi(const std::string& path) {
    const Bytes bytes = FileBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    const Identity api = ReadWithVersionApi(path);
    const Identity reader = ReadIdentity(bytes, WindowsTextRules());
    EXPECT_FALSE(api.product.empty());
    EXPECT_EQ(reader, api) << path;
}

TEST(VersionApiAgreement, SamplePluginNtBuild) { ExpectReaderAgreesWithApi(FixtureDir + "/nt/in_demo.dll"); }

TEST(VersionApiAgreement, SamplePlugin9xBuild) { ExpectReaderAgreesWithApi(FixtureDir + "/9x/in_demo.dll"); }

struct BuiltCase {
    const char* name;
    ProductVersion version;
    PluginStrings strings;
};

PluginStrings StringsOf(std::u16string product, std::u16string original, std::u16string table, std::uint16_t language,
                        std::uint16_t codePage) {
    PluginStrings s;
    s.productName = std::move(product);
    s.originalFilename = std::move(original);
    s.stringTable = std::move(table);
    s.language = language;
    s.codePage = codePage;
    return s;
}

class VersionApiOnBuiltImage : public testing::TestWithParam<BuiltCase> {};

TEST_P(VersionApiOnBuiltImage, Agrees) {
    const BuiltCase& c = GetParam();
    const ImageFile file(PeImage::Normal(c.version, c.strings).Build());
    ExpectReaderAgreesWithApi(file.Path());
}

const BuiltCase builtCases[] = {
    {"Normal", {1, 2, 3, 4}, {}},
    {"HalvesAtMaximum", {65535, 65535, 65535, 65535}, {}},
    {"ZeroInTheMiddle", {3, 0, 12, 0}, StringsOf(u"Zero Plugin", u"in_zero.dll", u"040704E4", 0x0407, 1252)},
    // Latin letters the usual ANSI code pages can show.
    {"LatinLetters", {2, 1, 0, 9}, StringsOf(u"D\u00e9mo Pl\u00fcgin", u"in_d\u00e9mo.dll", u"040904B0", 0x0409, 1200)},
};

INSTANTIATE_TEST_SUITE_P(Images, VersionApiOnBuiltImage, testing::ValuesIn(builtCases),
                         [](const testing::TestParamInfo<BuiltCase>& info) { return std::string(info.param.name); });

// The sample plug-in passes start-up's checks under the system's own rules.
TEST(StartupChecksOnSamplePlugin, AcceptedWithTitleAndBaseName) {
    const Bytes nt = FileBytes(FixtureDir + "/nt/in_demo.dll");
    const Bytes x9 = FileBytes(FixtureDir + "/9x/in_demo.dll");
    ASSERT_FALSE(nt.empty());
    ASSERT_FALSE(x9.empty());
    const ExactBuffer recordNT(SlotRecord(nt)), record9x(SlotRecord(x9));
    const PayloadCheck check = CheckPayload(recordNT.View(), record9x.View(), WindowsTextRules());
    ASSERT_EQ(check.refusal, StartupRefusal::None);
    EXPECT_EQ(check.displayTitle, "Demo Plugin v1.23");
    EXPECT_EQ(check.baseName, "demo");
}

}  // namespace
