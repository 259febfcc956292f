/*
 * Drives a progress bar from byte counts. The constructor picks a step size so the bar's range
 * fits in an int, advance adds up bytes and turns them into steps, and letEventsRun lets the
 * window repaint between reads.
 */
#include "ui/WindowProgress.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace vexa {

WindowProgress::WindowProgress(QProgressBar* bar, std::int64_t totalBytes) : bar_(bar) {
    constexpr std::int64_t kMaxSteps = std::numeric_limits<int>::max();
    const std::int64_t total = std::max<std::int64_t>(totalBytes, 0);
    // For example, a total of 5,000,000,000 bytes gives 2 + 1 = 3 bytes per step and a range of 0
    // to 1,666,666,666. The + 1 also keeps a total of 0 from dividing by zero.
    bytesPerStep_ = total / kMaxSteps + 1;
    if (!bar_) return;
    bar_->setRange(0, static_cast<int>(total / bytesPerStep_));
    bar_->setValue(0);
    bar_->show();
    if (QWidget* window = bar_->window()) window->update();
}

void WindowProgress::advance(std::int64_t amount) {
    done_ += amount;
    if (!bar_) return;
    // Clamped, so negative or overshooting totals stay inside the range the constructor set.
    const auto steps = std::clamp<std::int64_t>(done_ / bytesPerStep_, 0, bar_->maximum());
    bar_->setValue(static_cast<int>(steps));
}

void WindowProgress::letEventsRun() {
    QCoreApplication::processEvents();
}

} // namespace vexa
