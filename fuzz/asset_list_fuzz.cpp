// "AssetList.xml", the known kinds of underlying.
#include "FuzzSupport.h"
#include "storage/ReferenceFiles.h"

using namespace vexa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString file = fuzz::scratchPath("AssetList.xml");
    fuzz::writeInput(file, data, size);
    std::vector<UnderlyingKindPtr> kinds;
    const Status r = FileHandling::readKinds(file, kinds);
    fuzz::require(r.ok() || (!r.message().empty() && kinds.empty()), "a file that is refused adds nothing");
    return 0;
}
