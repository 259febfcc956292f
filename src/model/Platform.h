#pragma once

#include <cstdint>
#include <string>

namespace vexa {

// What core routines may ask of the user interface without knowing it. The interface
// shows messages in modal boxes; the command line prints them; tests record them.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual void message(const std::string& text) = 0;
    virtual void beep() {}
};

// A Messenger that says nothing.
class SilentMessenger final : public Messenger {
public:
    void message(const std::string&) override {}
};

// Long work reports how far it got and lets the interface breathe now and then.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Advances the bar by `amount` units (bytes for file reading).
    virtual void advance(std::int64_t amount) = 0;
    // Lets pending interface events run once.
    virtual void letEventsRun() {}
    // The user asked to stop; long work checks it between its steps. May be asked from
    // any thread.
    virtual bool cancelled() const { return false; }
};

} // namespace vexa
