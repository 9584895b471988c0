/*
 * Computes and checks a keyed hash over fields of an identity reply: message joins the fields,
 * marker hashes that text, and verify recomputes the marker to compare it with the one in the
 * reply.
 */
#include "device/peer_check.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace korvex::peer_check {

namespace {

// A text is used without its quotes, so the number 3 and the text "3" give the same field.
std::string fieldText(const Json& reply, std::string_view key) {
    const Json* v = json::child(reply, key);
    if (!v || v->is_null()) return "";
    if (v->is_string()) return v->get<std::string>();
    return json::dump(*v);
}

}  // namespace

std::string message(const Json& reply) {
    return "KX-PEER-1|" + fieldText(reply, "NAME") + "|" + fieldText(reply, "MODEL") + "|" +
           fieldText(reply, "KX_VERSION") + "|" + fieldText(reply, "SN");
}

std::string marker(const Json& reply, std::string_view key) {
    const std::string text = message(reply);
    const QByteArray mac = QMessageAuthenticationCode::hash(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray(key.data(), static_cast<qsizetype>(key.size())), QCryptographicHash::Sha256);
    return mac.toHex().toStdString();
}

bool verify(const Json& reply, std::string_view key) {
    const Json* given = json::child(reply, kMarkerKey);
    if (!given || !given->is_string()) return false;
    const std::string& text = given->get_ref<const std::string&>();
    const std::string expected = marker(reply, key);
    if (text.size() != expected.size()) return false;
    // Differences are gathered without an early exit, so the loop's length does not show where the
    // first mismatch is. The size test above keeps the index within both texts.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        diff |= static_cast<unsigned char>(text[i] ^ expected[i]);
    return diff == 0;
}

}  // namespace korvex::peer_check
