#pragma once

#include "app/DesktopHooks.h"
#include "model/Platform.h"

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

} // namespace vexa
