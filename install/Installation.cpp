// Writing the plug-in into the players' folders. Members of the dialog: they
// read what start-up handed over and own their message boxes through it.
#include "Installation.h"

#include "PathRules.h"
#include "PlayerTable.h"
#include "ui/InstallerDlg.h"

namespace {

constexpr const char NotFoundFormat[] =
    "Unable to find %s in the directory %s.\n\n"
    "Please make sure the installation directory is correct and try again.";
constexpr const char WriteFailedFormat[] =
    "Unable to write %s to the directory %s.\n\n"
    "Please close the player if necessary, make sure the installation directory is correct, and try again.";
constexpr const char ErrorCaption[] = "Error";

CString Join(const CString& directory, const CString& item) { return directory + "\\" + item; }

// The directory holds the player's executable and, where it has one, its
// plug-in subdirectory; the second is looked for only after the first.
bool HoldsPlayer(const CString& directory, const CString& executable, const CString& pluginSubdir) {
    return PathExists(Join(directory, executable)) &&
           (pluginSubdir.IsEmpty() || PathExists(Join(directory, pluginSubdir)));
}

// The user may have pointed at the plug-in subdirectory itself: the text ends
// in its name, in any case, with or without a separator in front.
bool EndsInPluginSubdir(const CString& directory, const CString& pluginSubdir) {
    return !pluginSubdir.IsEmpty() && ::lstrcmpiA(directory.Right(pluginSubdir.GetLength()), pluginSubdir) == 0;
}

// The text without the subdirectory's name and the separators before it.
CString ParentOfPluginSubdir(const CString& directory, const CString& pluginSubdir) {
    const std::size_t length = directory.GetLength();
    const std::size_t n = pluginSubdir.GetLength();
    return TrimTrailingSeparators(directory.Left(length > n ? length - n : 0));
}

// Creates the file and writes the payload in one request; true when every
// byte went out. A file this call created but could not fill is removed
// again, so no player is left with a truncated plug-in.
bool WritePluginFile(const CString& path, const std::uint8_t* payload, std::uint32_t length) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool complete = ::WriteFile(file, payload, length, &written, nullptr) && written == length;
    ::CloseHandle(file);
    if (!complete) ::DeleteFileA(path);
    return complete;
}

}  // namespace

bool CInstallerDlg::InstallSelectedPlayers(const PlayerSelection (&rows)[PlayerCount]) {
    for (int row = 0; row < PlayerCount; ++row) {
        if (!rows[row].ticked) continue;
        const PlayerTarget& player = PlayerTable[row];
        if (!InstallForPlayer(rows[row].directory, player.label, player.executable, player.pluginSubdir,
                              player.filePrefix, player.fileSuffix))
            return false;
    }
    return true;
}

bool CInstallerDlg::InstallForPlayer(CString directory, const CString& label, const CString& executable,
                                     const CString& pluginSubdir, const CString& filePrefix,
                                     const CString& fileSuffix) {
    const CString nameNT = PluginFileName(filePrefix, m_strBaseName, fileSuffix, false);
    const CString name9x = PluginFileName(filePrefix, m_strBaseName, fileSuffix, true);

    directory = TrimTrailingSeparators(directory);
    bool found = HoldsPlayer(directory, executable, pluginSubdir);
    // Pointed at the plug-in subdirectory itself: one step up, once.
    if (!found && EndsInPluginSubdir(directory, pluginSubdir)) {
        directory = ParentOfPluginSubdir(directory, pluginSubdir);
        found = HoldsPlayer(directory, executable, pluginSubdir);
    }
    if (!found) {
        CString message;
        message.Format(NotFoundFormat, label.GetString(), directory.GetString());
        MessageBox(message, ErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }

    const CString pluginDirectory = pluginSubdir.IsEmpty() ? directory : Join(directory, pluginSubdir);
    ::DeleteFileA(Join(pluginDirectory, name9x));
    ::DeleteFileA(Join(pluginDirectory, nameNT));

    const CString& fileName = m_bWin9x ? name9x : nameNT;
    if (!WritePluginFile(Join(pluginDirectory, fileName), m_pPayload, m_cbPayload)) {
        CString message;
        message.Format(WriteFailedFormat, fileName.GetString(), pluginDirectory.GetString());
        MessageBox(message, ErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
