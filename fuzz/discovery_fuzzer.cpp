// What a target (or anything else on the network) answers to discovery: the one-line reply to
// the UDP datagram, taken as the scan takes it (UTF-8, trimmed, checked, parsed, turned into the
// entries the list shows), and the JSON identity reply of a TCP probe, which arrives in chunks
// the probe joins (IdentityReplyBuffer, as the probes do) until they read as one object or
// outgrow any target's reply.
//
// Byte 0 picks the reply (bit 0) and the local addresses the entries are measured against; for
// the identity reply the rest is cut into chunks at 0x1F bytes.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/date_time.h"
#include "discovery/discovery/discovery_reply.h"
#include "fuzz_support.h"

namespace {

using namespace korvex;

void show(const DiscoveredDevice& d) {
    (void)d.displayName();
    (void)d.laneName();
    (void)d.toString();
    (void)d.copyWith(d.port);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const std::vector<std::vector<std::string>> kLocal = {
        {}, {"192.168.1.20"}, {"10.0.0.5", "192.168.4.2"}, {"not an address"}};
    const std::vector<std::string>& local = kLocal[(data[0] >> 1) % kLocal.size()];
    const DateTime now = Clock::nowLocal();
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);

    if ((data[0] & 1) == 0) {
        const std::string text = QString::fromUtf8(rest).trimmed().toStdString();
        const bool valid = discovery_reply::isValidDeviceResponse(text);
        const auto reply = discovery_reply::parse(text);
        if (valid != reply.has_value())
            fuzz::finding("the check and the parse disagree");
        if (!reply)
            return 0;
        if (reply->port < 1 || reply->port > 65535)
            fuzz::finding("a port outside 1..65535");
        const auto devices = discovery_reply::entries(*reply, "192.168.1.77", local, now);
        if (devices.empty() || devices.size() > 2)
            fuzz::finding("a reply made no entry or more than two");
        for (const DiscoveredDevice& d : devices)
            show(d);
        return 0;
    }

    discovery_reply::IdentityReplyBuffer reply;
    qsizetype from = 0;
    while (from <= rest.size()) {
        qsizetype cut = rest.indexOf('\x1f', from);
        if (cut < 0)
            cut = rest.size();
        const auto status = reply.add(QString::fromUtf8(rest.mid(from, cut - from)).toStdString());
        from = cut + 1;
        if (reply.text().size() > discovery_reply::IdentityReplyBuffer::kMaxIdentityBytes)
            fuzz::finding("the identity reply outgrew its bound");
        if (status == discovery_reply::IdentityReplyBuffer::Status::complete) {
            if (!reply.reply().is_object())
                fuzz::finding("a complete identity reply that is no object");
            show(discovery_reply::fromEchoResponse(reply.reply(), "192.168.1.77", 10901, now));
        }
        if (status != discovery_reply::IdentityReplyBuffer::Status::pending)
            break;
    }
    const std::string& buffer = reply.text();
    for (const std::string& address : {std::string("192.168.1.9"), buffer}) {
        (void)discovery_reply::isSubnetReachable(address, local);
        (void)discovery_reply::subnetPrefix(address);
    }
    return 0;
}
