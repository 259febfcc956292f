#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QDomElement;

// The line writer every file of the system is written with, the character conversions of
// the asset list, and where the settings and the delivered data files live.
namespace vexa::FileHandling {

// One attribute of an element to be written.
struct TagAttributes {
    std::string name;
    std::string value;
};

// How writeTag treats the element's text.
enum class TextIs {
    Plain,  // escaped on writing, so "&", "<" and ">" read back unchanged
    Markup, // already XML (character references made by convertString)
};

// One line of XML without its line ending: `indent` tabs, the start tag with the
// attributes in list order (values in double quotes), the text and, when `close`, the
// end tag. Attribute values and plain text are escaped with the standard entities; a text
// free of "&", "<", ">" (and, in attributes, of double quotes and line breaks) is written
// exactly as it stands.
std::string writeTag(std::string_view name, const std::vector<TagAttributes>& attributes,
                     std::string_view text, bool close, int indent, TextIs textIs = TextIs::Plain);
// `indent` tabs and the end tag.
std::string writeEndTag(std::string_view name, int indent);
// A figure as every file holds it: the shortest plain decimal that reads back as the same
// double ("7.51", "100", "-220.5", "0.0001", "1000000000"). Never an exponent, so any
// reader of decimals takes it; a value that is not finite is written "0".
std::string writeNumber(double value);

// Replaces every character other than A–Z, a–z, 0–9 and the blank by a numeric character
// reference of its code ("AT&T Inc." → "AT&#38;T Inc&#46;"). Characters that XML cannot
// carry at all (control characters other than tab and line breaks) are left out.
std::string convertString(std::string_view text);
// Turns each "&amp;" reference back into "&" and drops every other reference
// ("a&#46;b" → "ab"); the rest of the text is copied unchanged.
std::string convertFromHTML(std::string_view text);

// The text content of an element from its serialised form: what follows the end of the
// start tag up to the next "<", with the XML references decoded. An empty element gives
// an empty text.
std::string getValue(std::string_view serialised);
// The same for a parsed element: its text up to its first child element.
std::string getValue(const QDomElement& element);

// The standard XML entities and numeric character references decoded.
std::string decodeReferences(std::string_view text);

// The settings folder "Options Vexa Folder" in the user's data folder; when that cannot
// be named, in the user's configuration folder; else beside the executable. Only names
// the folder: the caller creates it.
QString getPrefsFolder();
// The folder that holds the running executable.
QString executableFolder();
// The folder that holds the data files delivered with the application: beside the
// executable, or a "share/optionsvexa" folder above it. Empty when none is found.
QString deliveredDataFolder();
// The same search starting from another folder (for tests and tools).
QString deliveredDataFolder(const QString& startFolder);

// Names of the files and folders in the settings folder.
inline constexpr const char* kPrefsFileName = "General.xml";
inline constexpr const char* kWarningFileName = "Warning";
inline constexpr const char* kAdditionalDataFolder = "Additional Data";
inline constexpr const char* kSettingsFolder = "Settings";
inline constexpr const char* kStrategiesFileName = "strategies.xml";
inline constexpr const char* kAssetListFileName = "AssetList.xml";
inline constexpr const char* kCalendarFileName = "ExpCalendar.xml";

// The base address named in the document-type lines; nothing ever fetches it.
inline constexpr const char* kDtdServer = "http://www.optionsvexa.example";

// Joins `folder` and `name` with one separator.
QString pathIn(const QString& folder, const char* name);

} // namespace vexa::FileHandling
