#pragma once

#include "app/DesktopHooks.h"
#include "model/Platform.h"

class QPrinter;
class QString;

namespace vexa {

// Shows each message in a modal message box; beeps with the desktop's beep.
class MessageBoxMessenger final : public Messenger {
public:
    void message(const std::string& text) override;
    void beep() override;
};

// The desktop's own services: the open dialog, the event loop's quit and the folder of
// the executable.
DesktopHooks desktopHooks();

// Puts the page setup kept as "orientation;page size id;left top right bottom margins (mm)"
// onto `printer`; other text leaves it as it is.
void applyPageSetup(QPrinter& printer, const QString& settings);

} // namespace vexa
