// The standard report of a file error: a message box whose text names the
// cause and the file.
#pragma once

#include <string>

// The text for the errno value error on the file at path.
std::string FileErrorText(int error, const std::string& path);
// Shows FileErrorText in a message box.
void ReportFileError(int error, const std::string& path);
