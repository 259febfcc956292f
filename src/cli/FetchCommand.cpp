/*
 * The fetch command asks a delayed-quotes service for a symbol's option chain. It checks the
 * answer in stages and can also fetch daily history. Files are written only after every check
 * passes, and then the chain is printed. fetchNow turns the client's callback into a blocking call
 * by running a QEventLoop, which needs the QCoreApplication that eventLoopApplication returns to
 * stay alive. The raw answer bytes are both what gets parsed and what gets saved.
 */
#include "cli/ChainOutput.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "marketdata/DelayedQuotes.h"
#include "net/DelayedQuotesClient.h"
#include "storage/AtomicFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <iostream>
#include <memory>
#include <optional>

namespace vexa::cli {
namespace {

// One fetch, waited for.
Result<DelayedAnswer> fetchNow(DelayedQuotesClient& client, const std::string& base,
                               const std::string& symbol, DelayedQuotesClient::Kind kind) {
    // got stays empty until the callback fills it. If the callback already ran inside fetch, the
    // loop is skipped, because exec would otherwise wait for a quit that came before it started.
    std::optional<Result<DelayedAnswer>> got;
    QEventLoop loop;
    client.fetch(base, symbol, kind, [&](const Result<DelayedAnswer>& r) {
        got = r;
        loop.quit();
    });
    if (!got) loop.exec();
    return *got;
}

// The explicit size copies every byte of the string, embedded zero bytes included.
QByteArray bytesOf(const std::string& text) {
    return {text.data(), static_cast<qsizetype>(text.size())};
}

} // namespace

int runFetch(const Args& args) {
    auto made = makeSession(args);
    if (!made.ok()) return fail(made.message());
    const auto session = std::move(made).value();
    if (args.positional().size() != 1) return fail("fetch needs one symbol");
    // serviceSymbol yields nullopt for text that is not a symbol, and the failure then quotes the
    // user's own text.
    const std::optional<std::string> symbol = serviceSymbol(args.positional().front());
    if (!symbol)
        return fail("\u201C" + args.positional().front() + "\u201D is not a symbol: " + kWhatASymbolIs);
    // --service overrides the base address taken from the preferences.
    const std::string base = args.has("service") ? args.value("service") : delayedQuotesBase(session->prefs);

    const std::unique_ptr<QCoreApplication> app = eventLoopApplication();
    DelayedQuotesClient client;
    // Checks run in this order: the transport result, then the quote sheet parse, then a quote
    // time not later than the session clock, then the chain read, then at least one readable
    // option. Each failure after the transport is prefixed through aboutAnswer with the service's
    // symbol.
    const Result<DelayedAnswer> answer = fetchNow(client, base, *symbol, DelayedQuotesClient::Kind::Chain);
    if (!answer.ok()) return fail(answer.message());
    const Result<Globals::QuoteSheet> sheet = delayedQuoteSheet(answer.value().bytes);
    if (!sheet.ok()) return fail(aboutAnswer(answer.value().symbol, sheet.message()));
    if (std::string late = futureQuoteTimeProblem(sheet.value().quoteTime, session->clock->now());
        !late.empty())
        return fail(aboutAnswer(answer.value().symbol, late));
    const ChainResult chain = readDelayedQuotes(answer.value().bytes, session->market());
    if (!chain.ok()) return fail(aboutAnswer(answer.value().symbol, chain.message()));
    if (chain.value()->loadedOptions.empty())
        return fail("The exchange's answer for " + plainSymbol(answer.value().symbol) +
                    " holds no option that could be read; nothing was kept.");

    std::optional<std::string> history;
    if (args.has("history")) {
        // The history request uses the symbol as the service answered it, not the text the user
        // typed.
        const Result<DelayedAnswer> days =
            fetchNow(client, base, answer.value().symbol, DelayedQuotesClient::Kind::History);
        if (!days.ok()) return fail(days.message());
        Result<std::string> text = dailyHistoryText(days.value().bytes);
        if (!text.ok()) return fail(aboutAnswer(days.value().symbol, text.message()));
        history = std::move(text).value();
    }

    // Written only once everything came: a failure leaves no file behind.
    const QString out = QString::fromStdString(
        args.has("out") ? args.value("out") : snapshotName(answer.value().symbol, sheet.value().quoteTime));
    if (Status saved = writeFileAtomically(out, answer.value().bytes); !saved.ok())
        return fail(saved.message());
    // The history file is written after the chain file. If this write fails, the chain file saved
    // just above remains.
    if (history) {
        const QString file = QString::fromStdString(args.value("history"));
        if (Status saved = writeFileAtomically(file, bytesOf(*history)); !saved.ok())
            return fail(saved.message());
    }
    // Here the chain is printed before the warnings, the reverse of eod's order.
    printChain(*chain.value(), session->json);
    if (!chain.warnings().empty()) warn(chain.warningText());
    return 0;
}

} // namespace vexa::cli
