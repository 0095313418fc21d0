// Services: message boxes, the application caption, beep, URL opening, file
// dialogs.
#pragma once

#include "kit/Types.h"

#include <cstddef>
#include <string>

class QString;

namespace kit {

// Message box types (mb).
namespace mb {
constexpr unsigned Ok = 0x0;
constexpr unsigned OkCancel = 0x1;
constexpr unsigned YesNo = 0x4;
constexpr unsigned IconError = 0x10;
constexpr unsigned IconQuestion = 0x20;
constexpr unsigned IconWarning = 0x30;
constexpr unsigned IconInformation = 0x40;
}  // namespace mb

// The caption of message boxes ("the application's caption").
void setApplicationCaption(const std::string& caption);
const std::string& applicationCaption();

// A modal message box with one OK button, no icon, the application's
// caption. Returns IdOk. Every text is recorded for tests; test hooks answer
// it (kit/TestSupport.h); on the offscreen platform without a hook it is
// answered with IdOk at once.
int messageBox(const std::string& text);
// With buttons and icon from mb:: flags, and a caption (empty: the
// application's). Returns the button chosen (IdOk, IdCancel, IdYes, IdNo).
// Answered without a person (offscreen, no hook), its caption, text and
// answer go to stderr.
int messageBox(const std::string& text, unsigned type, const std::string& caption = {});
// The message box of a file error (one OK button), counted, so that a run
// without a person can tell that a file failed.
int fileErrorBox(const std::string& text);
// The file-error boxes shown since the program started.
std::size_t fileErrorBoxCount();

// The system beep (counted for tests).
void beep();

// Opens an address (http:, mailto:, file path) with the desktop's handler.
// Tests record it instead (kit/TestSupport.h). False when it could not.
bool openUrl(const std::string& url);

// File dialog flags (ofn).
namespace ofn {
constexpr unsigned ReadOnly = 0x1;
constexpr unsigned OverwritePrompt = 0x2;
constexpr unsigned HideReadOnly = 0x4;
constexpr unsigned NoChangeDir = 0x8;
constexpr unsigned PathMustExist = 0x800;
constexpr unsigned FileMustExist = 0x1000;
constexpr unsigned Explorer = 0x80000;
}  // namespace ofn

// Open and save file dialogs. The filter is "Name|pattern|Name|pattern||"
// (patterns separated by ';'). A chosen name without an extension gets the
// default extension. On the offscreen platform without a hook, doModal
// answers IdCancel.
class FileDialog {
public:
    FileDialog(bool openFileDialog, const std::string& defaultExt = {},
               const std::string& fileName = {}, unsigned flags = ofn::HideReadOnly | ofn::OverwritePrompt,
               const std::string& filter = {}, Window* owner = nullptr);

    void setInitialDir(const std::string& dir) { initialDir_ = dir; }
    const std::string& initialDir() const { return initialDir_; }
    // IdOk when a file was chosen, else IdCancel.
    int doModal();
    // The chosen full path, its file name, its extension (without dot).
    const std::string& getPathName() const { return path_; }
    std::string getFileName() const;
    std::string getFileExt() const;

    bool isOpen() const { return open_; }
    const std::string& defaultExt() const { return defExt_; }
    const std::string& fileName() const { return fileName_; }
    unsigned flags() const { return flags_; }
    const std::string& filter() const { return filter_; }
    // The filter as Qt writes it ("Name (pattern);;...").
    std::string qtFilter() const;
    // path with the default extension added when its name has none.
    std::string withDefaultExt(const std::string& path) const;

private:
    // Runs Qt's file dialog from start (a folder or a file); "" for Cancel.
    std::string runQtDialog(const QString& start) const;

    bool open_;
    std::string defExt_;
    std::string fileName_;
    unsigned flags_;
    std::string filter_;
    Window* owner_;
    std::string initialDir_;
    std::string path_;
};

}  // namespace kit
