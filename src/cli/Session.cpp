#include "cli/Session.h"

namespace vexa::cli {

std::unique_ptr<Session> makeSession(const Args& args, std::string& error) {
    auto s = std::make_unique<Session>();
    if (args.has("now")) {
        const DateTime now = DateTime::fromIso(args.value("now"));
        if (now.isNull()) {
            error = "--now takes a date as YYYY-MM-DD HH:MM[:SS]";
            return nullptr;
        }
        s->clock = std::make_unique<FixedClock>(now);
    } else {
        s->clock = std::make_unique<SystemClock>();
    }
    // Without a preferences file the application starts with these values.
    s->prefs.setFirstStartValues({});
    s->json = args.has("json");
    return s;
}

} // namespace vexa::cli
