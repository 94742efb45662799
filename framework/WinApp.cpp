#include "WinApp.h"

namespace {
CWinApp* currentApp = nullptr;
}

// Programs route ID_HELP to OnHelp in their own map when they want it.
const MessageMap* CWinApp::GetThisMessageMap() {
    static constexpr MessageMapEntry entries[] = {EndOfMessageMap()};
    static constexpr MessageMap map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

CWinApp* AfxGetApp() { return currentApp; }

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) { currentApp = this; }

CWinApp::~CWinApp() {
    if (currentApp == this) currentApp = nullptr;
}

void CWinApp::SetUp(HINSTANCE instance) {
    m_hInstance = instance;
    if (m_pszAppName) return;
    char path[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(instance, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p; p = ::CharNextA(p))
        if (*p == '\\' || *p == '/' || *p == ':') name = ::CharNextA(p);
    m_defaultAppName = name;
    const char* dot = nullptr;
    for (const char* p = m_defaultAppName; *p; p = ::CharNextA(p))
        if (*p == '.') dot = p;
    if (dot) m_defaultAppName = m_defaultAppName.Left(static_cast<std::size_t>(dot - m_defaultAppName.GetString()));
    m_pszAppName = m_defaultAppName;
}

int CWinApp::Run() {
    MSG message;
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return ExitInstance();
}

int AfxWinMain(HINSTANCE instance) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->SetUp(instance);
    if (!app->InitInstance()) return app->ExitInstance();
    return app->Run();
}
