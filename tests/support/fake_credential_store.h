/*
 * Answers secret reads, writes and deletes from a map. The map is read or changed at once inside
 * the call, but the outcome reaches the callback later through the application's event queue, so a
 * test needs a QCoreApplication and must run its event loop.
 */
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <map>
#include <string>

#include "core/settings/credential_store.h"

namespace korvex::test {

// Protected storage kept in memory. It answers after the current event, as a keyring does;
// `failing` makes every call fail the way an absent keyring does.
class FakeCredentialStore : public CredentialStore {
public:
    std::map<std::string, std::string> secrets;
    bool failing = false;
    int writes = 0;

    void readSecret(const std::string& key, Done done) override {
        SecretResult r = answer();
        if (r.ok) {
            auto it = secrets.find(key);
            // A missing key is a successful read with found false, not an error.
            r.found = it != secrets.end();
            if (r.found) r.value = it->second;
        }
        later(std::move(done), r);
    }
    void writeSecret(const std::string& key, const std::string& secret, Done done) override {
        // Failed writes count too.
        ++writes;
        SecretResult r = answer();
        if (r.ok) secrets[key] = secret;
        later(std::move(done), r);
    }
    void deleteSecret(const std::string& key, Done done) override {
        SecretResult r = answer();
        if (r.ok) secrets.erase(key);
        later(std::move(done), r);
    }

private:
    SecretResult answer() const {
        SecretResult r;
        // The flag is read at call time, so switching it later leaves queued answers unchanged.
        r.ok = !failing;
        if (failing) r.error = "Protected storage failed: no keyring";
        return r;
    }
    static void later(Done done, SecretResult r) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done = std::move(done), r] { done(r); },
            Qt::QueuedConnection);
    }
};

}  // namespace korvex::test
