// vexa-cli: the core of Options Vexa for scripts and batch analysis.
#include "cli/Commands.h"
#include "model/Text.h"

#include <cctype>
#include <iomanip>
#include <iostream>
#include <ostream>
#include <set>
#include <vector>

namespace vexa::cli {

// Exit code 1 marks a failed command, against 2 for a usage error; callers write `return
// fail(...)`.
int fail(const std::string& message) {
    warn(message);
    return 1;
}

// Each message passes through text::terminalSafe before reaching standard error.
void warn(const std::string& message) {
    std::cerr << text::terminalSafe(message, true) << '\n';
}

namespace {

// The list is a function-local static, built once on first use. Each entry holds a name, a usage
// text, the words handed to Args as its flags, and the function to run. The usage text also
// decides which options a command accepts, through knownOptions. A new option must therefore
// appear in its command's usage, or every call that uses it is refused.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"sample",
         "sample --out FILE [--underlying TEXT] [--price P] [--expirations N] [--strikes N] [--now ...] | "
         "sample --eod-day FOLDER [--now ...] | sample --days N [--seed S] --out DIR [--underlying TEXT] "
         "[--price P] "
         "[--expirations N] [--strikes N] [--now ...] (a quote file a trading day for N days, one random "
         "walk)",
         {},
         runSample},
        {"chain",
         "chain FILE [--underlying SYMBOL] [--now ...|--as-of-quote-time] [--settings DIR] [--max-lapse "
         "HOURS] "
         "[--json] (--underlying: the one to read of the exchange's end-of-day option files) "
         "(exit 3: the file is cut off, the chain of its complete lines is printed)",
         {"json", "as-of-quote-time"},
         runChain},
        {"portfolio",
         "portfolio FILE [--chain FILE...] [--now ...] [--settings DIR] [--json]",
         {"json"},
         runPortfolio},
        {"eod",
         "eod FILE --underlying \"SYM[ words]\" --bid B --ask A [--date YYYY-MM-DD] [--now ...] [--json]",
         {"json"},
         runEod},
        {"history", "history FILE.csv [--now ...] [--json]", {"json"}, runHistory},
        {"value",
         "value --chain FILE [--chain FILE...] [--portfolio FILE] --buy TICKER[:QTY[@PRICE]] --sell "
         "TICKER[:QTY[@PRICE]] ... "
         "(TICKER stock = the first chain's underlying) [--save FILE] [--now ...] [--json]",
         {"json"},
         runValue},
        {"curve",
         "curve --chain FILE ... [--portfolio FILE] --buy/--sell ... [--mode exercise|exit] [--date ...] "
         "[--size WxH] [--json]",
         {"json"},
         runCurve},
        {"chart",
         "chart exercise|exit|time --chain FILE ... [--portfolio FILE] --buy/--sell ... --png FILE [--svg "
         "FILE] [--size WxH] [--click X] [--date ...] [--exit-bands]",
         {"exit-bands"},
         runChart},
        {"timeblocks",
         "timeblocks --chain FILE ... [--portfolio FILE] --buy/--sell ... [--exit] [--size WxH] [--json]",
         {"json", "exit"},
         runTimeBlocks},
        {"readings",
         "readings FILE [--option TICKER] [--now ...] [--max-lapse HOURS] [--json]",
         {"json"},
         runReadings},
        {"fetch",
         "fetch SYMBOL [--service URL] [--out FILE] [--history FILE] [--now ...] [--settings DIR] [--json] "
         "(the exchange's delayed quotes: the answer kept as a snapshot, its chain printed)",
         {"json"},
         runFetch},
        {"replay",
         "replay (--portfolio FILE | --buy/--sell ...) FILE... [--folder DIR] [--underlying SYMBOL] [--json "
         "| "
         "--csv] (the positions valued on each file's quotes, in the order of their quote times)",
         {"json", "csv"},
         runReplay},
        {"download-eod",
         "download-eod [--day YYYY-MM-DD] [--server URL] [--login NAME] [--password-stdin] [--data DIR] "
         "[--max-size BYTES] [--now ...] [--settings DIR] (a day's end-of-day archive, fetched and unpacked "
         "into "
         "the data folder; the password from the credential store unless given on standard input)",
         {"password-stdin"},
         runDownloadEod},
        {"search",
         "search --chain FILE --price P --expiration N --criterion max-profit|min-risk|best-average --budget "
         "B "
         "[--settings DIR] [--now ...] [--json] (N: 0 = the chain's nearest expiration)",
         {"json"},
         runSearch},
    };
    return list;
}

void listCommands(std::ostream& out) {
    for (const Command& c : commands())
        out << "  vexa-cli " << c.usage << '\n';
    out << "Dates are YYYY-MM-DD HH:MM[:SS]; --now fixes the clock.\n";
}

// Exit code 2 sets a usage error apart from a failed command's 1.
int usage() {
    std::cerr << "usage: vexa-cli COMMAND ...\n";
    listCommands(std::cerr);
    return 2;
}

// --help and --version answer on the standard output, as help2man reads them for the manual.
int help() {
    // Each command name is padded to 14 columns so the usage texts line up.
    std::cout << "Usage: vexa-cli COMMAND ...\n"
                 "Options chains, simulated trades and strategy search of Options Vexa, for scripts.\n\n"
                 "Commands:\n";
    for (const Command& c : commands())
        std::cout << "  " << std::left << std::setw(14) << c.name << "vexa-cli " << c.usage << '\n';
    std::cout << "Dates are YYYY-MM-DD HH:MM[:SS]; --now fixes the clock; --model tree|market chooses how\n"
                 "volatilities are implied and options valued (market: each expiration's forward and rate\n"
                 "from its own quotes, index options European; tree: the preferences' rate on the 10-step\n"
                 "American tree), the preferences' choice when not given.\n"
                 "\nOptions:\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n";
    return 0;
}

// The options a command takes: those its usage names, and the ones every command takes.
std::set<std::string> knownOptions(const Command& c) {
    // These four options are accepted by every command, whether or not its usage names them.
    std::set<std::string> known{"now", "settings", "json", "model"};
    const std::string usage = c.usage;
    // Each "--" starts a name that runs over letters, digits and '-'. For example, "[--max-lapse
    // HOURS]" yields "max-lapse", and "--buy/--sell" yields "buy" and "sell" because '/' ends a
    // name. A "--" followed by neither yields nothing.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < usage.size() &&
               (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
            ++end;
        if (end > at + 2) known.insert(usage.substr(at + 2, end - at - 2));
    }
    return known;
}

} // namespace
} // namespace vexa::cli

int main(int argc, char** argv) {
    using namespace vexa::cli;
    // With no command at all, the usage goes to standard error with exit code 2.
    if (argc < 2) return usage();
    const std::string name = argv[1];
    // --help, -h and --version are recognised only as the first word.
    if (name == "--help" || name == "-h") return help();
    if (name == "--version") {
        // VEXA_VERSION is joined to the surrounding literals at compile time, so it must be a
        // string literal.
        std::cout << "vexa-cli (Options Vexa) " VEXA_VERSION "\n";
        return 0;
    }
    // The words after the command name are parsed against that command's flags.
    const std::vector<std::string> words(argv + 2, argv + argc);
    for (const Command& c : commands()) {
        if (name != c.name) continue;
        const Args args(words, c.flags);
        if (!args.error().empty()) return fail(args.error());
        // A mistyped option is said, not silently ignored.
        const std::set<std::string> known = knownOptions(c);
        // Every option given, in the order given, must be known to the command; the first unknown
        // one fails the run and prints the command's usage.
        for (const auto& [option, value] : args.ordered())
            if (!known.count(option))
                return fail("vexa-cli " + name + " does not know the option --" + option +
                            "; it takes: " + c.usage);
        return c.run(args);
    }
    // An unknown command name gives the usage and exit code 2.
    return usage();
}
