#pragma once

#include "model/Platform.h"

#include <QPointer>
#include <QProgressBar>
#include <cstdint>

namespace vexa {

// Reports the reading of a file on a window's progress bar (`togo`). The bar's units are
// bytes; a file too long for the bar's int range is counted in larger steps. The bar may
// go away while events run (its window closed): the sink then reports to nothing.
class WindowProgress final : public ProgressSink {
public:
    // Shows `bar` at 0 with its maximum set to `totalBytes`.
    WindowProgress(QProgressBar* bar, std::int64_t totalBytes);

    void advance(std::int64_t amount) override;
    void letEventsRun() override;
    // Units reported so far, whether or not a bar still shows them.
    std::int64_t done() const { return done_; }

private:
    QPointer<QProgressBar> bar_;
    std::int64_t bytesPerStep_ = 1;
    std::int64_t done_ = 0;
};

} // namespace vexa
