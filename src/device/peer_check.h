#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/settings/target_network.h"

namespace korvex {

// The peer check: a target of ours proves itself with a marker in its identity reply, an
// HMAC-SHA256 over fields of that reply keyed with a secret shared by the station and the target.
// The exact scheme is written down in src/device/PROTOCOL.md.
namespace peer_check {

// The identity reply's key that carries the marker.
inline constexpr std::string_view kMarkerKey = "KX_AUTH";
// The station's key until the settings give another; targets are configured with the same.
inline constexpr std::string_view kDefaultKey = kDefaultPeerCheckKey;

// "KX-PEER-1|<NAME>|<MODEL>|<KX_VERSION>|<SN>": each field's text is a text value as it stands,
// any other value in compact JSON, and empty when the key is absent or null.
std::string message(const Json& identityReply);

// Lower-case hex HMAC-SHA256 of message(identityReply) keyed with key (64 characters).
std::string marker(const Json& identityReply, std::string_view key);

// Whether the reply carries the right marker (compared in constant time).
bool verify(const Json& identityReply, std::string_view key);

}  // namespace peer_check
}  // namespace korvex
