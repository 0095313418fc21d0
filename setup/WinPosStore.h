// The project window store: where the device list window stood, its three
// symbol filters and the name of the last set-up file, kept per project in
// "WinPos.ini" in the host's project directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDeviceListDlg;

// The host's current project directory, ending with a path separator; empty
// when the host gives none.
std::string ProjectDirectory();

// Up to count hexadecimal numbers separated by commas, blanks before a number
// skipped, as "%x, %x, ..." writes them; stops at the first one that does not
// parse. Each keeps its low 32 bits, read as signed (fffffff6 is -10).
std::vector<int32_t> ParseWinPosNumbers(const std::string& text, std::size_t count);

class CWinPosStore {
public:
    explicit CWinPosStore(CDeviceListDlg* wnd);

    // Moves the window and restores its filters as the file gives them, and
    // returns the full path of the remembered set-up file, or an empty text.
    std::string Load(const std::string& key);
    // Writes the window's place, its filters and, unless setupPath is empty,
    // the set-up file's name. Gives 1.
    int Save(const std::string& key, const std::string& setupPath);

    // The store's file: the project directory followed by "WinPos.ini".
    static std::string IniPath();

    CDeviceListDlg* m_pWnd;
};
