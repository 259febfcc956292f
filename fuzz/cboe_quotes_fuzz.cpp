// CBOE delayed-quote files of every layout, through the reader the application uses.
#include "FuzzSupport.h"
#include "marketdata/CboeReader.h"
#include "storage/PrefsFile.h"
#include "storage/ReferenceFiles.h"

#include <cmath>
#include <sstream>

using namespace vexa;

namespace {

// The delivered kinds of underlying and expiration calendar, as the application reads them.
fuzz::Market& market() {
    static fuzz::Market m = [] {
        fuzz::Market made;
        const QString data = QStringLiteral(VEXA_DATA_DIR);
        (void)FileHandling::readKinds(data + QStringLiteral("/AssetList.xml"), made.kinds);
        (void)FileHandling::readPrefs(data + QStringLiteral("/ExpCalendar.xml"), made.calendar);
        return made;
    }();
    return m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::asText(data, size));
    {
        std::istringstream in(text);
        const ChainResult r = Globals::writeoptions(in, market().context());
        fuzz::require(r.ok() || !r.message().empty(), "a file without a chain has a message");
        if (r.ok()) fuzz::requireFinite(*r.value());
    }
    {
        std::istringstream in(text);
        (void)Globals::quoteFileTime(in, fuzz::fuzzNow());
    }
    return 0;
}
