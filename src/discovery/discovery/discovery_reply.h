#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_time.h"
#include "core/json.h"
#include "discovery/discovery/discovered_device.h"

// The two answers a target gives to discovery: the one-line reply to the UDP datagram and the
// JSON identity reply to a TCP probe's {"ECHO":1}. Pure functions, so every odd reply can be
// tested without a socket.
namespace korvex::discovery_reply {

inline constexpr const char* kRequest = "KX_DISCOVER_V2";
inline constexpr int kFieldCount = 8;

// At least eight comma-separated fields and a fourth field that is an integer from 1 to 65535.
bool isValidDeviceResponse(std::string_view text);

// A state field ("GREEN", "red", "1", ...): up unless "0", "RED", "OFF" or empty, in any case.
bool isLinkUp(std::string_view state);
// a*100 + b*10 + c from "a.b.c" (a part that is not an integer counts 0); none with fewer than
// three parts.
std::optional<long long> versionNumber(std::string_view version);

struct Reply {
    std::string name, staIp, ethIp;
    int port = 10901;
    std::string version;
    long long totalShots = 0;
    std::string wifiState, lanState;  // as sent, trimmed
    bool wifiUp = false, lanUp = false;
    std::optional<long long> versionNumber;
    Json rawData =
        Json::object();  // NAME, STA_IP, ETH_IP, PORT, VERSION, TOTAL_SHOTS, WIFI_STATE, LAN_STATE
};
// The fields of a valid reply (fields after the eighth ignored); none when it is not valid.
std::optional<Reply> parse(std::string_view text);

// The entries one reply makes: a range entry at the sender's address when Wi-Fi is up, a LAN
// entry at ETH_IP when the wired link is up (reachable only on a local /24), else one direct
// entry at the sender's address.
std::vector<DiscoveredDevice> entries(const Reply& reply, const std::string& sourceAddress,
                                      const std::vector<std::string>& localIps,
                                      const DateTime& now);

// The identity reply of a TCP probe as it arrives, in chunks joined until they read as one JSON
// object. A target's reply is well under 1 KiB; a peer that sends more than kMaxIdentityBytes
// without completing an object is no target, and the probe drops it instead of buffering
// whatever it sends.
class IdentityReplyBuffer {
public:
    static constexpr std::size_t kMaxIdentityBytes = 8 * 1024;
    enum class Status { pending, complete, tooLong };

    // Adds a chunk (text already decoded from UTF-8). Once complete or too long, further chunks
    // change nothing.
    Status add(std::string_view chunk);
    Status status() const { return status_; }
    // The decoded object (complete only).
    const Json& reply() const { return reply_; }
    // What arrived so far (at most kMaxIdentityBytes).
    const std::string& text() const { return text_; }

private:
    std::string text_;
    Json reply_;
    Status status_ = Status::pending;
};

// The device a TCP probe found at `address` from its decoded identity reply.
DiscoveredDevice fromEchoResponse(const Json& reply, const std::string& address, int port,
                                  const DateTime& now);

// Whether the address's first three numbers are those of one of the local addresses. A text
// that is not four dot-separated parts is never reachable; nothing is with no local address.
bool isSubnetReachable(const std::string& address, const std::vector<std::string>& localIps);
// The first three dot-separated parts joined, none when the text is not four parts.
std::optional<std::string> subnetPrefix(const std::string& address);

}  // namespace korvex::discovery_reply
