#pragma once

#include <string>
#include <string_view>

// PINs are never kept in clear: the pin column holds a salted PBKDF2-SHA256 hash in the
// self-describing text form "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so that a
// later change of the round count still verifies the hashes stored before it.
namespace korvex::pin {

// The hash text of `pin` under a new random salt. `pin` must not be empty.
std::string hash(const std::string& pin, int iterations);

// True when `stored` is a hash text of the form above (and not a PIN kept in clear).
bool isHash(std::string_view stored);

// Whether `entered` is the PIN that `stored` keeps: a hash text is checked by hashing the entry
// with its salt and rounds; anything else is a PIN of an older file kept in clear and is
// compared as it stands. An empty entry or an empty stored value never matches.
bool matches(std::string_view stored, const std::string& entered);

// The text to store for a PIN coming in: a hash text passes unchanged (a record read back
// from the store or a file this program wrote), anything else is hashed. Throws
// std::invalid_argument("PIN cannot be empty") for an empty PIN.
std::string forStorage(const std::string& pin, int iterations);

}  // namespace korvex::pin
