// "General.xml", the preferences file.
#include "FuzzSupport.h"
#include "storage/PrefsFile.h"

using namespace vexa;

// Each input is written to a fixed scratch file and read as preferences, with the scratch folder
// as the settings folder. A refused file must carry a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("General.xml");
    fuzz::writeInput(file, data, size);
    Preference prefs;
    MenuMarks marks;
    const Status r = FileHandling::readPrefs(file, PrefsTarget{prefs, marks, fuzz::scratch().path()});
    fuzz::require(r.ok() || !r.message().empty(), "a file that is refused has a message");
    return 0;
}
