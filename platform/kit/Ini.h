// Ini files with the semantics of the classic private-profile functions, and
// the application profile on QSettings.
//
// getPrivateProfileString: sections and keys are matched without regard to
// ASCII case; the value is the text after the first '=' with blanks trimmed
// at both ends and one pair of enclosing quotes removed; a missing file,
// section or key gives the default; the result is cut to size - 1 bytes
// (size 0 gives the empty text). Any bytes are read without harm.
//
// writePrivateProfileString: creates the file, the section and the key as
// needed, replaces the value of an existing key and keeps every other line
// of the file. The file is written beside and renamed into place. Returns
// false when it could not be written.
#pragma once

#include <string>

namespace kit {

std::string getPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, std::size_t size,
                                    const std::string& path);
bool writePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);
// Removes a key (or, with an empty key, a whole section).
bool deletePrivateProfileEntry(const std::string& section, const std::string& key,
                               const std::string& path);

// The application profile: values under the registry key the application
// sets, by section and entry, kept with QSettings (native format, organisation
// = the registry key, application = the application name).
class Profile {
public:
    static void setRegistryKey(const std::string& key, const std::string& application = "Wendra");
    static const std::string& registryKey();
    // Keeps the profile in this ini file instead (tests); empty: back to the
    // native store.
    static void setStorageFile(const std::string& path);

    static int getInt(const std::string& section, const std::string& entry, int defaultValue);
    static bool writeInt(const std::string& section, const std::string& entry, int value);
    static std::string getString(const std::string& section, const std::string& entry,
                                 const std::string& defaultValue = {});
    static bool writeString(const std::string& section, const std::string& entry,
                            const std::string& value);
};

}  // namespace kit
