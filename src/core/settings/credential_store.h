#pragma once

#include <functional>
#include <string>

namespace korvex {

// The answer of one protected-storage call.
struct SecretResult {
    bool ok = false;     // false: the storage failed; error says why (never the secret itself)
    bool found = false;  // reads only: a secret is stored under the key
    std::string value;   // reads only: the secret, empty when none is stored
    std::string error;
};

// The platform's protected storage for credentials (the OS keyring on desktops). Keyrings answer
// asynchronously and may prompt the user, so every call completes later through its callback,
// never inside the call itself, exactly once, on the thread that made it.
class CredentialStore {
public:
    using Done = std::function<void(const SecretResult&)>;

    virtual ~CredentialStore() = default;

    // ok with found false when nothing is stored under the key.
    virtual void readSecret(const std::string& key, Done done) = 0;
    virtual void writeSecret(const std::string& key, const std::string& secret, Done done) = 0;
    // ok also when nothing was stored under the key.
    virtual void deleteSecret(const std::string& key, Done done) = 0;
};

}  // namespace korvex
