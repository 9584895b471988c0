#pragma once

#include <QString>
#include <chrono>

#include "core/settings/credential_store.h"

namespace korvex {

// Protected storage in the operating system's keyring (Windows Credential Manager, macOS
// Keychain, the Secret Service on Linux) through QtKeychain. Never falls back to plain files:
// where no keyring answers, every call completes with an error instead.
class KeychainCredentialStore : public CredentialStore {
public:
    // A keyring may wait for the user to unlock it; a call that has had no answer after this
    // long completes with an error, so a hung keyring service cannot hang its caller.
    static constexpr std::chrono::milliseconds kAnswerTimeout{60000};

    explicit KeychainCredentialStore(QString service = QStringLiteral("korvex"),
                                     std::chrono::milliseconds timeout = kAnswerTimeout);

    void readSecret(const std::string& key, Done done) override;
    void writeSecret(const std::string& key, const std::string& secret, Done done) override;
    void deleteSecret(const std::string& key, Done done) override;

private:
    QString service_;
    std::chrono::milliseconds timeout_;
};

}  // namespace korvex
