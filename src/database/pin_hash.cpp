/*
 * Turns a PIN into one line of text, scheme$rounds$salt$key, and checks entered PINs against it.
 * Since the text carries its own salt and round count, matches can derive the same key again even
 * after the count used for new PINs changes. A stored value that does not parse in this form is
 * compared as plain text instead. Nothing is kept between calls.
 */
#include "database/pin_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <charconv>
#include <stdexcept>
#include <vector>

namespace korvex::pin {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Far above any count this program writes; keeps a damaged row from stalling a check.
constexpr int kMaxIterations = 10'000'000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Keeps empty parts, so "a$$b" gives three and an empty text gives one; parse relies on this for
// its count of four. The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool isLowerHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Writes to `out` only once all checks have passed, so a rejected text leaves it untouched.
bool parse(std::string_view stored, Parsed& out) {
    const auto parts = split(stored, '$');
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // from_chars stops at the first character that is not a digit, so "500x" is caught by the end
    // check and a number too big for int by the error. "-5" does parse, and fails the range check.
    if (error != std::errc() || end != parts[1].data() + parts[1].size()) return false;
    if (iterations < 1 || iterations > kMaxIterations) return false;
    // Checked before decoding because fromHex skips characters that are not hex digits. The
    // lengths are 32 and 64 digits, in lower case as toHex writes them.
    if (!isLowerHex(parts[2], 2 * kSaltBytes) || !isLowerHex(parts[3], 2 * kHashBytes)) return false;
    out.iterations = iterations;
    out.salt = QByteArray::fromHex(QByteArray(parts[2].data(), static_cast<qsizetype>(parts[2].size())));
    out.hash = QByteArray::fromHex(QByteArray(parts[3].data(), static_cast<qsizetype>(parts[3].size())));
    return true;
}

QByteArray derive(const std::string& pin, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              QByteArray(pin.data(), static_cast<qsizetype>(pin.size())), salt,
                                              iterations, kHashBytes);
}

// Compares in time that does not depend on where the first difference lies.
bool equalBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool equalText(std::string_view a, std::string_view b) {
    return equalBytes(QByteArray(a.data(), static_cast<qsizetype>(a.size())),
                      QByteArray(b.data(), static_cast<qsizetype>(b.size())));
}

}  // namespace

std::string hash(const std::string& pin, int iterations) {
    if (pin.empty()) throw std::invalid_argument("PIN cannot be empty");
    if (iterations < 1 || iterations > kMaxIterations) throw std::invalid_argument("Invalid PIN hash round count");
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills the salt as 32-bit words, four for 16 bytes, so kSaltBytes must stay a multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(salt.data()),
                                         reinterpret_cast<quint32*>(salt.data() + salt.size()));
    const QByteArray key = derive(pin, salt, iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + salt.toHex().toStdString() + "$" +
           key.toHex().toStdString();
}

bool isHash(std::string_view stored) {
    Parsed parsed;
    return parse(stored, parsed);
}

bool matches(std::string_view stored, const std::string& entered) {
    if (stored.empty() || entered.empty()) return false;
    Parsed parsed;
    if (!parse(stored, parsed)) return equalText(stored, entered);
    return equalBytes(derive(entered, parsed.salt, parsed.iterations), parsed.hash);
}

// A value already in hashed form is returned as it is, keeping its own round count and ignoring
// `iterations`; hashing it again would stop the real PIN from matching.
std::string forStorage(const std::string& pin, int iterations) {
    if (pin.empty()) throw std::invalid_argument("PIN cannot be empty");
    if (isHash(pin)) return pin;
    return hash(pin, iterations);
}

}  // namespace korvex::pin
