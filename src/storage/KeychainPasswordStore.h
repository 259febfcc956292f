#pragma once

#include "storage/PasswordStore.h"

namespace vexa {

// The platform's credential store through QtKeychain (the Secret Service on Linux).
// Never falls back to an unencrypted file: where no store runs, every call fails with the
// reason. Needs a running QCoreApplication; each call waits for the store's answer.
class KeychainPasswordStore final : public PasswordStore {
public:
    Result<std::optional<std::string>> readPassword(const std::string& login) override;
    Status writePassword(const std::string& login, const std::string& password) override;
    Status deletePassword(const std::string& login) override;
};

} // namespace vexa
