// "ExpCalendar.xml", the expiration calendar.
#include "FuzzSupport.h"
#include "storage/PrefsFile.h"

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("ExpCalendar.xml");
    fuzz::writeInput(file, data, size);
    std::vector<ExpirationDatePtr> calendar;
    const Status r = FileHandling::readPrefs(file, calendar);
    fuzz::require(r.ok() || (!r.message().empty() && calendar.empty()),
                  "a file that is refused adds nothing");
    for (const ExpirationDatePtr& entry : calendar)
        for (const DateTime& d : entry->fechas)
            fuzz::require(!d.isNull(), "every date read is a date");
    return 0;
}
