#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexa {

// The texts a result carries for the user, shared by every kind of result.
template <class Self> class ResultTexts {
public:
    // Why there is no value; empty on success, and on a failure that says nothing (the user
    // cancelled, or was already told).
    const std::string& message() const { return message_; }
    std::string& message() { return message_; }
    // What the user should know about what was made all the same (lines left out, a quote
    // taken from the last price).
    const std::vector<std::string>& warnings() const { return warnings_; }
    std::vector<std::string>& warnings() { return warnings_; }

    Self& warn(std::string warning) {
        if (!warning.empty()) warnings_.push_back(std::move(warning));
        return static_cast<Self&>(*this);
    }
    Self& warn(const std::vector<std::string>& warnings) {
        for (const std::string& w : warnings)
            warn(w);
        return static_cast<Self&>(*this);
    }
    // Every text for the user, in order: the message of a failure, then the warnings.
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        if (!message_.empty()) all.push_back(message_);
        all.insert(all.end(), warnings_.begin(), warnings_.end());
        return all;
    }
    // The warnings as one text, a line each.
    std::string warningText() const {
        std::string text;
        for (const std::string& w : warnings_)
            text += (text.empty() ? "" : "\n") + w;
        return text;
    }

protected:
    void fail(std::string message, std::vector<std::string> warnings) {
        message_ = std::move(message);
        warnings_ = std::move(warnings);
    }

private:
    std::string message_;
    std::vector<std::string> warnings_;
};

// What a routine at the edge of the system (a reader, a writer, a loader, a download)
// gives back: a value, or the message that tells the user why there is none; either way
// with the warnings the user should see.
template <class T> class [[nodiscard]] Result : public ResultTexts<Result<T>> {
public:
    // A value is a success.
    Result(T value) : value_(std::move(value)) {} // NOLINT(google-explicit-constructor)

    static Result failure(std::string message, std::vector<std::string> warnings = {}) {
        Result r;
        r.fail(std::move(message), std::move(warnings));
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }

private:
    Result() = default;

    std::optional<T> value_;
};

// The outcome of work that makes no value: done (perhaps with warnings) or why not.
template <> class [[nodiscard]] Result<void> : public ResultTexts<Result<void>> {
public:
    Result() = default;

    static Result failure(std::string message, std::vector<std::string> warnings = {}) {
        Result r;
        r.ok_ = false;
        r.fail(std::move(message), std::move(warnings));
        return r;
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }

private:
    bool ok_ = true;
};

using Status = Result<void>;

} // namespace vexa
