#pragma once

#include "model/DateTime.h"

namespace vexa {

// Where "now" comes from. Everything that depends on the moment of reading takes a Clock,
// so tests and the command line can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The computer's local wall clock.
class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

// A clock that stands still (or is moved by hand).
class FixedClock final : public Clock {
public:
    explicit FixedClock(DateTime at) : at_(at) {}
    DateTime now() const override { return at_; }
    void set(DateTime at) { at_ = at; }

private:
    DateTime at_;
};

// "Now" for one document: the application's clock, or a moment fixed for a document that
// is analysed as of its quote time.
class DocumentClock final : public Clock {
public:
    explicit DocumentClock(const Clock& base) : base_(base) {}
    DateTime now() const override { return fixed_.isNull() ? base_.now() : fixed_; }
    void fix(const DateTime& at) { fixed_ = at; }
    // The fixed moment; none while the document follows the application's clock.
    const DateTime& fixed() const { return fixed_; }

private:
    const Clock& base_;
    DateTime fixed_;
};

} // namespace vexa
