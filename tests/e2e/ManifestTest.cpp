// The installer's application manifest: as the built program carries it, and
// as the system took it up in the running installer.
//
// Windows Vista and later read it when the program starts: the declared run
// level takes the program out of installer detection and the compatibility
// assistant, dpiAware keeps its text crisp at any display scale, and the
// dependency on Common Controls 6 themes its controls. Wine reads it through
// its activation-context code as Windows does, so the live half shows what
// it made of every setting from inside the process (probe/ManifestProbe.c).
#include "CaseSupport.h"
#include "DialogTemplate.h"
#include "Driver.h"
#include "InstallerStart.h"
#include "XmlReader.h"
#include "probe/ManifestProbeClient.h"
#include "ui/resource.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using driver::Window;

const std::string BuildDir = E2E_BUILD_DIR;
const std::string ProjectVersion = INSTALLER_PROJECT_VERSION;

const char AsmV1[] = "urn:schemas-microsoft-com:asm.v1";
const char AsmV3[] = "urn:schemas-microsoft-com:asm.v3";
const char Compatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
const char WindowsSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
// Where per-monitor awareness would be declared (dpiAwareness): never here.
const char WindowsSettings2016[] = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

struct NamedOs {
    const char* name;
    const char* id;
};
const NamedOs SupportedSystems[] = {
    {"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
    {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
    {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
    {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
    {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
};

std::string ManifestOf(const std::string& program) {
    const ResourceOf resources(program);
    const ByteView bytes = resources.Find(RT_MANIFEST, 1);
    std::string text;
    for (std::size_t i = 0; i < bytes.Size(); ++i) {
        std::uint8_t byte = 0;
        if (bytes.ReadU8(i, byte)) text += static_cast<char>(byte);
    }
    return text;
}

// The ids and languages of every RT_MANIFEST resource of a program.
struct ResourceWalk {
    std::vector<std::pair<int, WORD>> found;
    int id = 0;
};

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param) {
    ResourceWalk& walk = *reinterpret_cast<ResourceWalk*>(param);
    walk.found.emplace_back(walk.id, language);
    return TRUE;
}

BOOL CALLBACK CollectName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param) {
    ResourceWalk& walk = *reinterpret_cast<ResourceWalk*>(param);
    walk.id = IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(name)) : -1;
    ::EnumResourceLanguagesA(module, type, name, CollectLanguage, param);
    return TRUE;
}

std::vector<std::pair<int, WORD>> ManifestResources(const std::string& program) {
    ResourceWalk walk;
    HMODULE module = ::LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return walk.found;
    ::EnumResourceNamesA(module, RT_MANIFEST, CollectName, reinterpret_cast<LONG_PTR>(&walk));
    ::FreeLibrary(module);
    return walk.found;
}

class ParsedManifest : public ::testing::Test {
protected:
    void SetUp() override {
        m_text = ManifestOf(BuildDir + "/installer.exe");
        ASSERT_FALSE(m_text.empty()) << "installer.exe has no RT_MANIFEST resource 1";
        std::string error;
        ASSERT_TRUE(ParseXml(m_text, m_root, error)) << error << "\n" << m_text;
        ASSERT_EQ(AsmV1, m_root.namespaceUri);
        ASSERT_EQ("assembly", m_root.localName);
    }
    std::string m_text;
    XmlElement m_root;
};

TEST(ManifestResource, IsOneResourceOfId1NeutralOrUsEnglish) {
    const std::vector<std::pair<int, WORD>> found = ManifestResources(BuildDir + "/installer.exe");
    ASSERT_EQ(1u, found.size()) << "one manifest, or the loader takes one of them";
    EXPECT_EQ(1, found[0].first) << "CREATEPROCESS_MANIFEST_RESOURCE_ID";
    const WORD neutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    const WORD usEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    EXPECT_TRUE(found[0].second == neutral || found[0].second == usEnglish) << "language " << found[0].second;
}

// One path from the root down, one element at every step, and the value of
// an attribute of the last (or its text, when no attribute is named).
struct Step {
    const char* uri;
    const char* name;
};
struct Setting {
    const char* name;
    std::vector<Step> path;
    const char* attribute;
    std::string value;
};

const std::vector<Step> OwnIdentity = {{AsmV1, "assemblyIdentity"}};
const std::vector<Step> ExecutionLevel = {{AsmV3, "trustInfo"},
                                          {AsmV3, "security"},
                                          {AsmV3, "requestedPrivileges"},
                                          {AsmV3, "requestedExecutionLevel"}};
const std::vector<Step> DpiAware = {
    {AsmV3, "application"}, {AsmV3, "windowsSettings"}, {WindowsSettings2005, "dpiAware"}};
const std::vector<Step> CommonControls = {
    {AsmV1, "dependency"}, {AsmV1, "dependentAssembly"}, {AsmV1, "assemblyIdentity"}};

const Setting Settings[] = {
    {"ManifestVersion", {}, "manifestVersion", "1.0"},
    {"OwnVersionIsTheProjects", OwnIdentity, "version", ProjectVersion},
    {"OwnType", OwnIdentity, "type", "win32"},
    {"OwnArchitecture", OwnIdentity, "processorArchitecture", "x86"},
    {"RequiresAdministrator", ExecutionLevel, "level", "requireAdministrator"},
    {"NoUiAccess", ExecutionLevel, "uiAccess", "false"},
    {"SystemDpiAware", DpiAware, nullptr, "true"},
    {"CommonControlsName", CommonControls, "name", "Microsoft.Windows.Common-Controls"},
    {"CommonControlsVersion", CommonControls, "version", "6.0.0.0"},
    {"CommonControlsArchitecture", CommonControls, "processorArchitecture", "x86"},
    {"CommonControlsPublicKeyToken", CommonControls, "publicKeyToken", "6595b64144ccf1df"},
    {"CommonControlsType", CommonControls, "type", "win32"},
};

class ManifestDeclares : public ParsedManifest, public ::testing::WithParamInterface<Setting> {};

TEST_P(ManifestDeclares, Setting) {
    const Setting& setting = GetParam();
    const XmlElement* at = &m_root;
    std::string where = "assembly";
    for (const Step& step : setting.path) {
        const std::vector<const XmlElement*> found = at->Children(step.uri, step.name);
        where += std::string("/") + step.name;
        ASSERT_EQ(1u, found.size()) << where << " in " << step.uri;
        at = found.front();
    }
    if (!setting.attribute) {
        EXPECT_EQ(setting.value, at->text) << where;
        return;
    }
    const std::string* value = at->Attribute(setting.attribute);
    ASSERT_NE(nullptr, value) << where << " has no " << setting.attribute;
    EXPECT_EQ(setting.value, *value) << where << "@" << setting.attribute;
}

INSTANTIATE_TEST_SUITE_P(Manifest, ManifestDeclares, ::testing::ValuesIn(Settings),
                         [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

TEST_F(ParsedManifest, SupportsVistaTo11) {
    const XmlElement* compatibility = m_root.Child(Compatibility, "compatibility");
    ASSERT_NE(nullptr, compatibility);
    const XmlElement* application = compatibility->Child(Compatibility, "application");
    ASSERT_NE(nullptr, application);
    std::multiset<std::string> declared;
    for (const XmlElement* os : application->Children(Compatibility, "supportedOS")) {
        const std::string* id = os->Attribute("Id");
        ASSERT_NE(nullptr, id);
        declared.insert(*id);
    }
    EXPECT_EQ(std::size(SupportedSystems), declared.size());
    for (const NamedOs& os : SupportedSystems) EXPECT_EQ(1u, declared.count(os.id)) << "Windows " << os.name;
}

TEST_F(ParsedManifest, AssemblyVersionIsTheVersionResources) {
    const ResourceOf resources(BuildDir + "/installer.exe");
    const ByteView version = resources.Find(RT_VERSION, 1);
    // VS_VERSIONINFO: the fixed file info follows the key "VS_VERSION_INFO".
    std::uint32_t signature = 0, fileMs = 0, fileLs = 0;
    ASSERT_TRUE(version.ReadU32(40, signature) && version.ReadU32(48, fileMs) && version.ReadU32(52, fileLs));
    ASSERT_EQ(0xFEEF04BDu, signature);
    const std::string fileVersion = std::to_string(fileMs >> 16) + "." + std::to_string(fileMs & 0xFFFF) + "." +
                                    std::to_string(fileLs >> 16) + "." + std::to_string(fileLs & 0xFFFF);
    const XmlElement* identity = m_root.Child(AsmV1, "assemblyIdentity");
    ASSERT_NE(nullptr, identity);
    ASSERT_NE(nullptr, identity->Attribute("version"));
    EXPECT_EQ(fileVersion, *identity->Attribute("version"));
}

// The forms older systems survive: Windows XP SP2 and Server 2003 without
// SP1 restart when one element declares the same namespace twice; XP and
// 2003 refuse to start a program whose trustInfo or application element is
// in the manifest's own namespace (asm.v1, whose schema they know has
// neither), and ignore them in a namespace of their own.
TEST_F(ParsedManifest, EveryElementDeclaresANamespaceOnceAndTheNewerOnesTheirOwn) {
    std::vector<const XmlElement*> pending = {&m_root};
    while (!pending.empty()) {
        const XmlElement* element = pending.back();
        pending.pop_back();
        std::set<std::string> uris;
        for (const auto& declaration : element->declarations)
            EXPECT_TRUE(uris.insert(declaration.second).second)
                << "<" << element->localName << "> declares " << declaration.second << " twice";
        for (const XmlElement& child : element->children) pending.push_back(&child);
    }
    const struct {
        const char* uri;
        const char* name;
    } OwnNamespace[] = {{AsmV3, "trustInfo"}, {AsmV3, "application"}, {Compatibility, "compatibility"}};
    for (const auto& want : OwnNamespace) {
        const XmlElement* element = m_root.Child(want.uri, want.name);
        ASSERT_NE(nullptr, element) << want.name;
        ASSERT_EQ(1u, element->declarations.size()) << want.name << " declares its namespace itself";
        EXPECT_EQ(want.uri, element->declarations.front().second) << want.name;
    }
    for (const XmlElement& child : m_root.children) {
        if (child.namespaceUri != AsmV1) continue;
        EXPECT_TRUE(child.localName == "assemblyIdentity" || child.localName == "dependency")
            << "<" << child.localName << "> in asm.v1";
    }
}

// System DPI-aware only: per-monitor awareness is not declared, in either form.
TEST_F(ParsedManifest, DeclaresNoPerMonitorAwareness) {
    std::vector<const XmlElement*> pending = {&m_root};
    while (!pending.empty()) {
        const XmlElement* element = pending.back();
        pending.pop_back();
        EXPECT_NE(WindowsSettings2016, element->namespaceUri) << "<" << element->localName << ">";
        EXPECT_NE("dpiAwareness", element->localName);
        for (const XmlElement& child : element->children) pending.push_back(&child);
    }
}

// ---- What the system made of it, from inside the running installer --------

std::string GuidText(const GUID& id) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class RunningInstaller : public ::testing::Test {
protected:
    // An installer prepared as a plug-in author prepares it, by the tool.
    void SetUp() override { ASSERT_TRUE(m_installer.PrepareDemoCopy()); }

    e2e::InstallerStart m_installer{BuildDir, e2e::InstallerCopyFolder() + "\\manifest.exe"};
};

TEST_F(RunningInstaller, SystemTookUpEverySetting) {
    EXPECT_EQ(ManifestOf(BuildDir + "/installer.exe"), ManifestOf(m_installer.Path()))
        << "the tool writes the slots and the checksum, nothing else";

    // Windows 10, whatever the row: the system the manifest is for.
    const Window dialog = m_installer.StartDialog("win10");
    ASSERT_TRUE(dialog);

    std::string error;
    ManifestProbeAnswer seen{};
    ASSERT_TRUE(AskManifestProbe(dialog, IDC_CHECK_WINAMP2, seen, error)) << error;

    // What wine made of the manifest, for the log.
    std::printf("DPI: IsProcessDPIAware %ld, awareness of the process %ld and of the dialog %ld, LOGPIXELSY %ld\n",
                seen.processDpiAware, seen.processDpiAwareness, seen.windowDpiAwareness, seen.logPixelsY);
    std::printf("window settings: dpiAware \"%s\", dpiAwareness \"%s\"\n", seen.dpiAwareSetting,
                seen.dpiAwarenessSetting);
    std::printf("run level %ld, uiAccess %ld, %ld supported systems; GetVersionExA %ld.%ld\n", seen.runLevel,
                seen.uiAccess, seen.supportedOsCount, seen.versionMajor, seen.versionMinor);
    std::printf("assemblies:\n%s", seen.assemblies);
    std::printf("check box drawn by %s\n", seen.controlProcedureModule);

    // DPI: the setting as user32 reads it, system-wide only. Wine 8 counts
    // every process as per-monitor aware (2), with a manifest or without;
    // Windows counts this one as system aware (1), a process without the
    // setting as unaware (0).
    EXPECT_EQ(1, seen.processDpiAware);
    EXPECT_STREQ("true", seen.dpiAwareSetting);
    EXPECT_STREQ("", seen.dpiAwarenessSetting) << "per-monitor awareness is not declared";
    EXPECT_NE(0, seen.processDpiAwareness);
    EXPECT_NE(0, seen.windowDpiAwareness);

    EXPECT_EQ(ACTCTX_RUN_LEVEL_REQUIRE_ADMIN, seen.runLevel);
    EXPECT_EQ(0, seen.uiAccess);
    ASSERT_EQ(static_cast<LONG>(std::size(SupportedSystems)), seen.supportedOsCount);
    std::set<std::string> systems;
    for (LONG i = 0; i < seen.supportedOsCount; ++i) systems.insert(GuidText(seen.supportedOs[i]));
    for (const NamedOs& os : SupportedSystems) EXPECT_EQ(1u, systems.count(os.id)) << "Windows " << os.name;
    // On 10 a program that does not name it is told 6.2 (Windows 8).
    EXPECT_EQ(10, seen.versionMajor);
    EXPECT_EQ(0, seen.versionMinor);

    const std::string assemblies = Lower(seen.assemblies);
    const std::size_t controls = assemblies.find("microsoft.windows.common-controls");
    ASSERT_NE(std::string::npos, controls) << "Common Controls are not in the activation context";
    const std::string line = assemblies.substr(controls, assemblies.find('\n', controls) - controls);
    EXPECT_NE(std::string::npos, line.find("version=\"6.")) << line;
    EXPECT_NE(std::string::npos, line.find("6595b64144ccf1df")) << line;
    const std::string module = Lower(seen.controlProcedureModule);
    EXPECT_NE(std::string::npos, module.find("\\winsxs\\")) << "the check box is not Common Controls 6's: " << module;
    EXPECT_NE(std::string::npos, module.find("comctl32.dll")) << module;

    ASSERT_TRUE(dialog.ClickButton(IDCANCEL));
    EXPECT_TRUE(dialog.WaitUntilGone());
    DWORD exitCode = 1;
    EXPECT_TRUE(m_installer.Process().WaitForExit(exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(m_installer.Process().WindowsSeenWhileWaiting().empty());
}

}  // namespace
