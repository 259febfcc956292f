#pragma once

#include "cli/Args.h"
#include "marketdata/MarketContext.h"
#include "model/Clock.h"
#include "model/Records.h"
#include "model/Result.h"
#include "model/Text.h"
#include "portfolio/Strategy.h"

#include <QCoreApplication>
#include <iostream>
#include <memory>
#include <vector>

namespace vexa::cli {

// Prints the core's messages on standard error.
class StderrMessenger final : public Messenger {
public:
    void message(const std::string& text) override { std::cerr << text::terminalSafe(text, true) << '\n'; }
};

// What every subcommand works with: the clock (--now), the preferences, the kinds, the
// calendar and the strategy templates, as the application holds them. --settings DIR reads
// "General.xml", "AssetList.xml" and "ExpCalendar.xml" (and "strategies.xml") from DIR, or
// from DIR/Settings when DIR is the application's settings folder; a list file missing
// there or unreadable, and every list file without --settings, comes from the copies
// delivered with the program. Without a "General.xml" the first-start preferences apply.
struct Session {
    std::unique_ptr<Clock> clock;
    Preference prefs;
    std::vector<UnderlyingKindPtr> kinds;
    std::vector<ExpirationDatePtr> calendar;
    std::vector<StrategyPtr> stratTypes;
    StderrMessenger messenger;
    bool json = false;

    MarketContext market() const {
        return {prefs, kinds, calendar, *clock, const_cast<StderrMessenger&>(messenger)};
    }
};

// The application object the network and the credential store need to run their events;
// none when one exists already.
std::unique_ptr<QCoreApplication> eventLoopApplication();

// Builds the session from the common options; with bad words, why not.
Result<std::unique_ptr<Session>> makeSession(const Args& args);

} // namespace vexa::cli
