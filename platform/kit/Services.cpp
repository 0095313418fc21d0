/*
 * Puts messages, links and file choices before the user. messageBox and FileDialog::doModal follow
 * the same path: a hook may answer first, an offscreen run gets a fixed answer without a window,
 * and otherwise the active window's modes are cancelled and a Qt dialog runs modally. The caption
 * and the count of file error boxes are shared by the whole process and are not locked. doModal
 * stores the chosen path, so getFileName and getFileExt have a result to report only after it has
 * returned IdOk.
 */
#include "kit/Services.h"

#include "kit/Files.h"
#include "kit/Private.h"
#include "kit/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QUrl>

#include <cstdio>
#include <filesystem>

namespace kit {

namespace {
std::string& caption() {
    // A function's static is built on first use, so code that runs during static initialisation
    // finds it ready too.
    static std::string c = "Wendra";
    return c;
}

std::size_t& fileErrorBoxes() {
    static std::size_t count = 0;
    return count;
}

const char* buttonName(int id) {
    switch (id) {
    case IdCancel: return "Cancel";
    case IdYes: return "Yes";
    case IdNo: return "No";
    default: return "OK";
    }
}

// With no one to read the box, what it says must not vanish.
int answerUnattended(const std::string& caption, const std::string& text, int answer) {
    const std::string line = "[message box \"" + caption + "\"] " + text + " [" + buttonName(answer) + "]\n";
    std::fputs(line.c_str(), stderr);
    // Flushed at once so that the line is out even if the process ends abruptly afterwards.
    std::fflush(stderr);
    return answer;
}

// Room in a title bar beside the title: the window manager's icon and
// buttons.
constexpr int kTitleBarExtras = 120;

// The title bar shows the whole title: the box is at least as wide as it.
void widenForTitle(QMessageBox& box, const QString& title) {
    // The width is forced through the box's grid layout; with any other layout the box keeps its
    // own size.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont font = box.font();
    // Measured in bold, so that a title bar with a bold font has room as well. A title 200 pixels
    // wide asks for 320.
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtras;
    // A spacer without height, in a new last row across all columns, sets a minimum width and adds
    // no visible content. The layout takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void setApplicationCaption(const std::string& c) { caption() = c; }
const std::string& applicationCaption() { return caption(); }

int messageBox(const std::string& text) { return messageBox(text, mb::Ok); }

int messageBox(const std::string& text, unsigned type, const std::string& cap) {
    // Comes first so that the text is recorded even when a hook answers and no box opens.
    detail::recordMessage(text);
    int result = IdOk;
    if (detail::answerMessageBox(text, type, result)) return result;
    // The low four bits of type choose the buttons, the next four the icon.
    const unsigned buttons = type & 0xF;
    const std::string& title = cap.empty() ? caption() : cap;
    // An unattended run gets the agreeing answer: Yes for a Yes/No box, OK for the others,
    // including one that offers Cancel. Callers that ask before a drastic step go ahead in such a
    // run.
    if (detail::isOffscreen()) return answerUnattended(title, text, buttons == mb::YesNo ? IdYes : IdOk);
    detail::cancelModeOfActiveWindow();
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(detail::qs(title));
    box.setText(detail::qs(text));
    switch (type & 0xF0) {
    case mb::IconError: box.setIcon(QMessageBox::Critical); break;
    case mb::IconQuestion: box.setIcon(QMessageBox::Question); break;
    case mb::IconWarning: box.setIcon(QMessageBox::Warning); break;
    case mb::IconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    if (buttons == mb::OkCancel) box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else if (buttons == mb::YesNo) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else box.setStandardButtons(QMessageBox::Ok);
    widenForTitle(box, box.windowTitle());
    box.setWindowModality(Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Cancel: return IdCancel;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    default: return IdOk;
    }
}

int fileErrorBox(const std::string& text) {
    // Counted before the box is shown, so boxes answered by a hook or offscreen count too.
    ++fileErrorBoxes();
    return messageBox(text, mb::Ok);
}

std::size_t fileErrorBoxCount() { return fileErrorBoxes(); }

void beep() {
    // Counted offscreen as well, where no sound is made.
    detail::countBeep();
    if (!detail::isOffscreen()) QApplication::beep();
}

bool openUrl(const std::string& url) {
    if (url.empty()) return false;
    // A recorded address counts as opened, and the desktop is not asked.
    if (detail::recordUrl(url)) return true;
    return QDesktopServices::openUrl(QUrl(detail::qs(url)));
}

// --- FileDialog ---

FileDialog::FileDialog(bool openFileDialog, const std::string& defaultExt, const std::string& fileName,
                       unsigned flags, const std::string& filter, Window* owner)
    : open_(openFileDialog), defExt_(defaultExt), fileName_(fileName), flags_(flags), filter_(filter),
      owner_(owner) {}

std::string FileDialog::qtFilter() const {
    // "Name|pattern|Name|pattern||" -> "Name (pattern);;Name (pattern)"
    QStringList parts = detail::qs(filter_).split('|');
    QStringList out;
    // Reads the parts in pairs. The closing "||" leaves empty parts, which end the loop; an odd
    // part at the end is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        if (name.isEmpty() && pattern.isEmpty()) break;
        QString patterns = pattern;
        // Qt separates the patterns of one filter by blanks and whole filters by ";;". "Logs
        // (*.log)|*.log;*.txt||" becomes "Logs (*.log *.txt)": the pattern list in the name is
        // replaced by the real one.
        patterns.replace(';', ' ');
        out << (name.contains('(') ? name.section('(', 0, 0).trimmed() + " (" + patterns + ")"
                                   : name + " (" + patterns + ")");
    }
    return detail::ss(out.join(";;"));
}

// Adds the extension only to a file name that has none: with ".log" as default, "report" becomes
// "report.log" and "report.txt" stays. The default may be given with or without its dot.
std::string FileDialog::withDefaultExt(const std::string& path) const {
    if (path.empty() || defExt_.empty()) return path;
    const QFileInfo fi(fileNameToQString(path));
    if (!fi.suffix().isEmpty() || fi.fileName().isEmpty()) return path;
    std::string ext = defExt_;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    return path + "." + ext;
}

std::string FileDialog::getFileName() const { return fileNameFromQString(QFileInfo(fileNameToQString(path_)).fileName()); }
// The part after the last dot, without the dot: "a.tar.gz" gives "gz".
std::string FileDialog::getFileExt() const { return fileNameFromQString(QFileInfo(fileNameToQString(path_)).suffix()); }

// The dialog checks only what its flags ask for: an open dialog without
// ofn::FileMustExist takes a name that does not exist, as the classic one
// does, and leaves the open failure to the reader.
std::string FileDialog::runQtDialog(const QString& start) const {
    QFileDialog dialog(owner_ ? owner_->widget() : nullptr, {}, {}, detail::qs(qtFilter()));
    dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open_ && (flags_ & ofn::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the negative of the flag: without ofn::OverwritePrompt an existing file is
    // taken without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & ofn::OverwritePrompt));
    // The extension is added before the overwrite question, so that it asks
    // about the file that would be written.
    dialog.setDefaultSuffix(detail::qs(defExt_.starts_with('.') ? defExt_.substr(1) : defExt_));
    // The start is either a folder or a folder with a proposed file name. The name is split off so
    // that the dialog opens in the folder with the name filled in.
    const QFileInfo startInfo(start);
    if (startInfo.isDir()) {
        dialog.setDirectory(start);
    } else {
        dialog.setDirectory(startInfo.absolutePath());
        dialog.selectFile(startInfo.fileName());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    // An empty result stands for a cancelled dialog, and doModal reads it that way.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return fileNameFromQString(dialog.selectedFiles().first());
}

// path_ is written only on success, so a cancelled run keeps the path of an earlier one.
int FileDialog::doModal() {
    std::string chosen;
    bool ok = false;
    if (!detail::answerFileDialog(*this, chosen, ok)) {
        if (detail::isOffscreen()) return IdCancel;
        detail::cancelModeOfActiveWindow();
        QString start = fileNameToQString(initialDir_);
        // filePath returns an absolute name unchanged, so such a file name overrides the initial
        // folder.
        if (!fileName_.empty()) start = QDir(start).filePath(fileNameToQString(fileName_));
        chosen = runQtDialog(start);
        ok = !chosen.empty();
    }
    if (!ok || chosen.empty()) return IdCancel;
    QString full = fileNameToQString(chosen);
    // A relative answer is placed in the initial folder, and if it is still relative, in the
    // current one. "a.log" with initial folder "logs" and current folder "/srv" becomes
    // "/srv/logs/a.log".
    if (QFileInfo(full).isRelative() && !initialDir_.empty()) full = QDir(fileNameToQString(initialDir_)).filePath(full);
    if (QFileInfo(full).isRelative()) {
        // With an error code argument, current_path reports a failure there and does not throw for
        // it.
        std::error_code ignored;
        full = QDir(fileNameToQString(fromNativeFileName(std::filesystem::current_path(ignored).string()))).filePath(full);
    }
    // The extension is added here too, because a hook's answer has not passed through the Qt
    // dialog and its default suffix. cleanPath resolves ".." in the text alone, without looking at
    // the disk.
    path_ = withDefaultExt(fileNameFromQString(QDir::cleanPath(full)));
    return IdOk;
}

}  // namespace kit
