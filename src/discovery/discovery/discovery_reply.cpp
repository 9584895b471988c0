/*
 * Reads the two kinds of answer a target gives and turns them into device records. A datagram
 * reply is checked, split into fields and expanded into one or two entries, depending on which
 * links are up and have a usable address. A probe reply collects in a buffer until it parses as
 * one JSON object, and then becomes a single device whose network mode comes from its link fields.
 * Numbers sent as text go through one strict integer parser, and the buffer is the only state kept
 * here.
 */
#include "discovery/discovery/discovery_reply.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "core/format.h"
#include "discovery/discovery/discovery_log.h"

namespace korvex::discovery_reply {

namespace {

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part. The
// callers count parts and index them by position, so dropping blanks would shift the fields.
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

std::string trim(std::string_view text) {
    auto begin = text.begin();
    auto end = text.end();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end != begin && std::isspace(static_cast<unsigned char>(*(end - 1))))
        --end;
    return std::string(begin, end);
}

// A decimal integer with an optional sign, nothing else.
std::optional<long long> parseInteger(std::string_view text) {
    // from_chars accepts a leading minus but not a plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end rejects text such as "12a", and the error code covers text without
    // digits and values too large for long long.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A reply value as the text it would print as.
std::string textOf(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return format::integer(value.get<long long>());
    if (value.is_number_float())
        return format::shortest(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_null())
        return "null";
    return json::dump(value);
}

// The value must be a JSON number equal to 1: 1 and 1.0 pass, while the text "1" and a missing
// field do not.
bool equalsOne(const Json* value) {
    return value && value->is_number() && value->get<double>() == 1.0;
}

bool isUsableAddress(const std::string& ip) {
    return !ip.empty() && ip != "0.0.0.0";
}

std::string upDown(bool up) {
    return up ? "up" : "down";
}

}  // namespace

bool isValidDeviceResponse(std::string_view text) {
    const auto fields = split(text, ',');
    if (static_cast<int>(fields.size()) < kFieldCount)
        return false;
    const auto port = parseInteger(trim(fields[3]));
    return port && *port >= 1 && *port <= 65535;
}

bool isLinkUp(std::string_view state) {
    const std::string s = upper(trim(state));
    return !(s.empty() || s == "0" || s == "RED" || s == "OFF");
}

std::optional<long long> versionNumber(std::string_view version) {
    const auto parts = split(version, '.');
    if (parts.size() < 3)
        return std::nullopt;
    // A part that does not parse counts as 0, so "2.x.1" becomes 201. Parts after the third are
    // ignored.
    auto part = [&](int i) { return parseInteger(trim(parts[i])).value_or(0); };
    // A reply is outside input: a part too large to combine is no version at all.
    constexpr long long kLimit = std::numeric_limits<long long>::max() / 1000;
    const long long a = part(0), b = part(1), c = part(2);
    // With each part within a thousandth of the range, the sum stays below 111 thousandths of it
    // and cannot overflow. "2.4.1" gives 200 + 40 + 1 = 241.
    if (a < -kLimit || a > kLimit || b < -kLimit || b > kLimit || c < -kLimit || c > kLimit)
        return std::nullopt;
    return a * 100 + b * 10 + c;
}

std::optional<Reply> parse(std::string_view text) {
    // This check must come before the indexing below, since it guarantees the eight fields and a
    // port in range.
    if (!isValidDeviceResponse(text))
        return std::nullopt;
    auto fields = split(text, ',');
    for (auto& f : fields)
        f = trim(f);
    Reply r;
    r.name = fields[0];
    r.staIp = fields[1];
    r.ethIp = fields[2];
    r.port = static_cast<int>(parseInteger(fields[3]).value_or(10901));
    r.version = fields[4];
    // A shot count that is not an integer becomes 0 and does not reject the reply.
    r.totalShots = parseInteger(fields[5]).value_or(0);
    r.wifiState = fields[6];
    r.lanState = fields[7];
    r.wifiUp = isLinkUp(r.wifiState);
    r.lanUp = isLinkUp(r.lanState);
    r.versionNumber = versionNumber(r.version);
    r.rawData = Json::object();
    r.rawData["NAME"] = r.name;
    r.rawData["STA_IP"] = r.staIp;
    r.rawData["ETH_IP"] = r.ethIp;
    r.rawData["PORT"] = r.port;
    r.rawData["VERSION"] = r.version;
    r.rawData["TOTAL_SHOTS"] = r.totalShots;
    // The raw data holds the decoded up or down flags, while the Reply fields keep the state texts
    // as sent.
    r.rawData["WIFI_STATE"] = r.wifiUp;
    r.rawData["LAN_STATE"] = r.lanUp;
    discovery::debugLine("[NetworkScan] Parsed device: " + r.name + ", STA:" + r.staIp +
                         ", ETH:" + r.ethIp + ", WiFi:" + upDown(r.wifiUp) + " (" + r.wifiState +
                         "), LAN:" + upDown(r.lanUp) + " (" + r.lanState + ")");
    return r;
}

std::vector<DiscoveredDevice> entries(const Reply& reply, const std::string& sourceAddress,
                                      const std::vector<std::string>& localIps,
                                      const DateTime& now) {
    auto make = [&](const std::string& address, NetworkMode mode, bool reachable) {
        DiscoveredDevice d;
        d.address = address;
        d.port = reply.port;
        d.name = reply.name;
        d.networkMode = mode;
        d.versionNumber = reply.versionNumber;
        d.discoveredAt = now;
        d.rawData = reply.rawData;
        d.isReachable = reachable;
        return d;
    };
    std::vector<DiscoveredDevice> out;
    // The address in the reply only decides whether the entry exists; the entry itself uses the
    // address the datagram came from. A target with both links up gets this entry first and the
    // wired one second.
    if (reply.wifiUp && isUsableAddress(reply.staIp)) {
        out.push_back(make(sourceAddress, NetworkMode::range, true));
        discovery::debugLine("[NetworkScan] Added STA entry: " + reply.name + " @ " +
                             sourceAddress + " (RANGE)");
    }
    if (reply.lanUp && isUsableAddress(reply.ethIp)) {
        // The wired address may lie on a network the host is not part of, so the entry is still
        // listed but marked unreachable.
        const bool reachable = isSubnetReachable(reply.ethIp, localIps);
        out.push_back(make(reply.ethIp, NetworkMode::lan, reachable));
        discovery::debugLine("[NetworkScan] Added LAN entry: " + reply.name + " @ " + reply.ethIp +
                             " (LAN, reachable: " + (reachable ? "true" : "false") + ")");
    }
    // This also covers a link that is reported up without a usable address, so a valid reply gives
    // at least one entry.
    if (out.empty()) {
        out.push_back(make(sourceAddress, NetworkMode::direct, true));
        discovery::debugLine("[NetworkScan] Added DIRECT entry: " + reply.name + " @ " +
                             sourceAddress);
    }
    return out;
}

IdentityReplyBuffer::Status IdentityReplyBuffer::add(std::string_view chunk) {
    if (status_ != Status::pending)
        return status_;
    // The stored text never exceeds the limit, so the subtraction cannot wrap. With 8000 bytes
    // held, a chunk of 192 still fits and one of 193 ends the reply without being appended.
    if (chunk.size() > kMaxIdentityBytes - text_.size()) {
        status_ = Status::tooLong;
        return status_;
    }
    text_ += chunk;
    // The whole text is parsed again after each chunk, because an object may be cut anywhere. A
    // complete value that is not an object leaves the status pending.
    if (auto value = json::tryParse(text_); value && value->is_object()) {
        reply_ = std::move(*value);
        status_ = Status::complete;
    }
    return status_;
}

DiscoveredDevice fromEchoResponse(const Json& reply, const std::string& address, int port,
                                  const DateTime& now) {
    DiscoveredDevice d;
    d.address = address;
    d.port = port;
    d.discoveredAt = now;
    d.rawData = reply;
    d.isReachable = true;
    // Without a MODEL field the model stays unset; a field that is present but not 1, 2 or 3 gives
    // legacy. Going through text lets the number 2 and the string "2" mean the same.
    if (const Json* model = json::child(reply, "MODEL")) {
        switch (parseInteger(textOf(*model)).value_or(0)) {
            case 1:
                d.model = TargetModel::model1;
                break;
            case 2:
                d.model = TargetModel::model2;
                break;
            case 3:
                d.model = TargetModel::model3;
                break;
            default:
                d.model = TargetModel::legacy;
        }
    }
    const auto ethIp = json::string(reply, "ETH_IP");
    const auto staIp = json::string(reply, "STA_IP");
    // The wired link is tested first, so it wins when both links are up. A wired link without a
    // usable address falls through to the Wi-Fi test.
    if (equalsOne(json::child(reply, "ETH_LINK")) && ethIp && isUsableAddress(*ethIp)) {
        d.networkMode = NetworkMode::lan;
    } else if (equalsOne(json::child(reply, "STA_CONNECTED")) && staIp && !staIp->empty()) {
        d.networkMode = *staIp == "0.0.0.0" ? NetworkMode::direct : NetworkMode::range;
    } else {
        d.networkMode = NetworkMode::direct;
    }
    // This value is read as one integer as it stands, not split at dots like the version in the
    // datagram reply. Text that is not an integer leaves the version unset.
    if (const Json* version = json::child(reply, "KX_VERSION"))
        d.versionNumber = parseInteger(textOf(*version));
    if (const Json* name = json::child(reply, "NAME"); name && !name->is_null())
        d.name = textOf(*name);
    return d;
}

std::optional<std::string> subnetPrefix(const std::string& address) {
    const auto parts = split(address, '.');
    if (parts.size() != 4)
        return std::nullopt;
    return parts[0] + "." + parts[1] + "." + parts[2];
}

bool isSubnetReachable(const std::string& address, const std::vector<std::string>& localIps) {
    const auto prefix = subnetPrefix(address);
    // Without this return, a malformed address would match a malformed local one, because two
    // empty optionals compare equal.
    if (!prefix)
        return false;
    return std::any_of(localIps.begin(), localIps.end(),
                       [&](const std::string& local) { return subnetPrefix(local) == prefix; });
}

}  // namespace korvex::discovery_reply
