#pragma once

#include "model/Result.h"

#include <optional>
#include <string>

namespace vexa {

// Where the data service's password is kept instead of the preferences file: the
// platform's credential store, or nothing at all. Implementations may block briefly. A
// failure's message says why the store could not answer.
class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The password kept for `login`; none when the store holds no entry for it.
    virtual Result<std::optional<std::string>> readPassword(const std::string& login) = 0;
    virtual Status writePassword(const std::string& login, const std::string& password) = 0;
    virtual Status deletePassword(const std::string& login) = 0;
};

} // namespace vexa
