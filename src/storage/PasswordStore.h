#pragma once

#include <string>

namespace vexa {

// Where the data service's password is kept instead of the preferences file: the
// platform's credential store, or nothing at all. Implementations may block briefly.
class PasswordStore {
public:
    struct Result {
        bool ok = false; // the store answered; with `found` false there is no entry
        bool found = false;
        std::string password; // when found
        std::string error;    // why not, when !ok
    };

    virtual ~PasswordStore() = default;
    virtual Result readPassword(const std::string& login) = 0;
    virtual Result writePassword(const std::string& login, const std::string& password) = 0;
    virtual Result deletePassword(const std::string& login) = 0;
};

} // namespace vexa
