#pragma once

#include <memory>

#include "device/home/home_connection.h"

namespace korvex {

class ConnectionHandler;
class DiscoveryAddressBook;
class FirmwareLink;
class OtaResponseHandler;

// The target link of every scoring screen as the program runs it: the link's settings from the
// program's settings, target discovery learning every address the link connects to (probed
// first by each scan, its /24 swept) and the one it is on now (left alone by the probes), the
// firmware updater receiving the target's update replies, and the link's errors (a receive
// buffer that overflowed) in the application log.
HomeConnection::Options programLinkOptions(const SettingsService& settings,
                                           DiscoveryAddressBook& discovery,
                                           OtaResponseHandler& ota);

// The firmware update's link over a scoring screen's own target link: the System sheet's
// firmware section knows the target that link identified, and the update writes to it.
std::unique_ptr<FirmwareLink> makeProgramFirmwareLink(ConnectionHandler& link);

}  // namespace korvex
