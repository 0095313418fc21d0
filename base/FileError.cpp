/*
 * Maps an errno value to one English sentence naming the file, and passes that sentence to the
 * kit's error box. The text is built apart from the box, so callers can have it without showing
 * anything.
 */
#include "base/FileError.h"

#include <cerrno>

#include "base/Format.h"
#include "kit/Services.h"

std::string FileErrorText(int error, const std::string& path)
{
    // The path is passed as an argument, not as part of the format, so a '%' in a file name prints
    // as it stands.
    const char* name = path.c_str();
    // Causes that look alike share a text: EISDIR and EROFS read as denied access. Values without
    // a case, 0 included, reach the default.
    switch (error) {
    case ENOENT:
        return Format("%s was not found.", name);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return Format("%s contains an invalid path.", name);
    case EMFILE:
    case ENFILE:
        return Format("%s could not be opened because there are too many open files.", name);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return Format("Access to %s was denied.", name);
    case EBADF:
        return Format("An invalid file handle was associated with %s.", name);
    case EIO:
        return Format("A hardware I/O error was reported while accessing %s.", name);
    case ETXTBSY:
    case EBUSY:
        return Format("A sharing violation occurred while accessing %s.", name);
    case ENOLCK:
        return Format("A locking violation occurred while accessing %s.", name);
    case EFBIG:
        return Format("%s is too large for the file size allowed.", name);
    case ENOSPC:
    case EDQUOT:
        return Format("Disk full while accessing %s.", name);
    default:
        return Format("An unknown error occurred while accessing %s.", name);
    }
}

void ReportFileError(int error, const std::string& path)
{
    kit::fileErrorBox(FileErrorText(error, path));
}
