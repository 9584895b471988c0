/*
 * Checks how a connected target is identified: masking addresses in text, turning model numbers
 * into supported events, telling the network mode from the dialled address and reading the
 * identity reply. DeviceInfo::fromEchoResponse() turns the reply into typed fields, and the model
 * and version text follow from those. The last test takes the same path through
 * DeviceDetectionService, which keeps the latest info and validation and signals changes of the
 * info.
 */
#include <gtest/gtest.h>

#include "device/device_detection_service.h"
#include "device/device_info.h"
#include "device/ip_mask.h"
#include "device/target_model.h"

namespace korvex {
namespace {

TEST(IpMask, MasksFourGroupRunsOnly) {
    // Four groups of digits joined by dots are masked with no check of their range, so groups of
    // 999 go too. Three groups, as in a firmware version, stay. Of five groups the first four are
    // masked and the last is left.
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.20:10901", "*.*.*.*:10901"},
        {"1.2.3.4.5", "*.*.*.*.5"},
        {"firmware 1.0.9", "firmware 1.0.9"},
        {"999.999.999.999", "*.*.*.*"},
        {"from 10.0.0.1 to 10.0.0.2", "from *.*.*.* to *.*.*.*"},
        {"a1.2.3.4", "a1.2.3.4"},  // no word boundary before the address
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(IpMask::mask(in), out) << in;
}

TEST(TargetModels, EventsNamesAndModelNumbers) {
    // A missing number and numbers that name no model, such as 0, 4 and 7, all give the legacy
    // model, so the lookup has an answer for each of them.
    EXPECT_EQ(targetModelFromNumber(std::nullopt), TargetModel::legacy);
    for (long long n : {0LL, 4LL, 7LL}) EXPECT_EQ(targetModelFromNumber(n), TargetModel::legacy);
    EXPECT_EQ(targetModelFromNumber(2), TargetModel::model2);
    EXPECT_TRUE(supportsEvent(TargetModel::legacy, EventType::airRifle10m));
    EXPECT_FALSE(supportsEvent(TargetModel::legacy, EventType::rapidFire25m));
    EXPECT_FALSE(supportsEvent(TargetModel::model2, EventType::airPistol10m));
    EXPECT_EQ(supportedEvents(TargetModel::model3),
              (std::vector<EventType>{EventType::rifleProne50m, EventType::rifle3P50m}));
    EXPECT_EQ(enumQualified(TargetModel::model2), "TargetModel.model2");
    EXPECT_EQ(enumFromName<NetworkMode>("lan"), NetworkMode::lan);
}

TEST(TargetModels, NetworkModeOfTheDialledAddress) {
    // The access point is matched as a full address, the wired network by the start of the text.
    AddressPlan plan;
    plan.targetAccessPointAddress = "192.168.4.1";
    plan.targetWiredNetworkPrefix = "10.10.10.";
    // A missing address and an empty one are treated alike, as a direct connection.
    EXPECT_EQ(detectFromConnectionIp(std::nullopt, plan), NetworkMode::direct);
    EXPECT_EQ(detectFromConnectionIp(std::string(), plan), NetworkMode::direct);
    EXPECT_EQ(detectFromConnectionIp(std::string("10.10.10.107"), plan), NetworkMode::lan);
    EXPECT_EQ(detectFromConnectionIp(std::string("192.168.4.1"), plan), NetworkMode::direct);
    // The access point's own network, but not the access point itself.
    EXPECT_EQ(detectFromConnectionIp(std::string("192.168.4.2"), plan), NetworkMode::range);
}

TEST(ModelCheck, CompatibilityAlternativesAndMessage) {
    struct Case {
        TargetModel model;
        EventType event;
        bool compatible;
        std::optional<EventType> suggested;
    };
    using E = EventType;
    // The suggestion keeps to the kind of event asked for where the model allows it: model2
    // answers air pistol with a pistol event and air rifle with a rifle one. Model3 supports rifle
    // events only, so standard pistol gets rifle prone. A compatible pair has no suggestion.
    const Case cases[] = {
        {TargetModel::model2, E::rapidFire25m, true, std::nullopt},
        {TargetModel::model2, E::airPistol10m, false, E::sportsPistol25m},
        {TargetModel::model2, E::airRifle10m, false, E::rifleProne50m},
        {TargetModel::model3, E::standardPistol25m, false, E::rifleProne50m},
        {TargetModel::legacy, E::freePistol50m, false, E::airPistol10m},
        {TargetModel::model1, E::rifle3P50m, false, E::airRifle10m},
    };
    for (const auto& c : cases) {
        const auto r = validateModelForEvent(c.model, c.event);
        EXPECT_EQ(r.isCompatible, c.compatible) << r.toString();
        EXPECT_EQ(r.suggestedEvent, c.suggested) << r.toString();
    }
    // A compatible pair gives an empty message rather than a text that says so.
    EXPECT_EQ(validateModelForEvent(TargetModel::model2, E::rapidFire25m).incompatibilityMessage(), "");
    EXPECT_EQ(validateModelForEvent(TargetModel::model1, E::rifle3P50m).incompatibilityMessage(),
              "This 10m Air target does not support 50m Rifle 3-Position. Please select a "
              "compatible event or connect to a different target.");
    EXPECT_EQ(validateModelForEvent(TargetModel::model1, E::rifle3P50m).toString(),
              "DeviceValidationResult(model: 10m Air, event: rifle3P50m, compatible: false)");
}

TEST(DeviceInfoReaders, LenientValuesOfTheIdentityReply) {
    // The reply mixes its types: numbers stand where text is expected and text where numbers are.
    // The fraction in 109.7 is cut off, giving 109 and not 110. The empty VERSION counts as
    // absent, so the version text is built from that number and reads v1.0.9.
    const Json reply = Json::parse(R"({"NAME":7,"MODEL":"2","KX_VERSION":109.7,"VERSION":"",
        "SN":12345,"CTRL_LOCKED":"TRUE","DOPPLER":"55"})");
    // The address is passed beside the reply, which says nothing about the network; the LAN in the
    // text below follows from it.
    const DeviceInfo info = DeviceInfo::fromEchoResponse(reply, "10.10.10.5");
    EXPECT_EQ(info.name, "7");
    EXPECT_EQ(info.model, 2);
    EXPECT_EQ(info.firmwareNumber, 109);
    EXPECT_EQ(info.version, std::nullopt);
    EXPECT_EQ(info.serialNumber, "12345");
    EXPECT_TRUE(info.ctrlLocked);
    EXPECT_EQ(info.doppler, 55.0);
    EXPECT_EQ(info.targetModel(), TargetModel::model2);
    EXPECT_EQ(info.formattedVersion(), "v1.0.9");
    EXPECT_EQ(info.toString(), "DeviceInfo(name: 7, model: Pro (25m+50m), network: LAN, version: v1.0.9)");

    using namespace echo_readers;
    const Json v = Json::parse(R"({"t":true,"one":1,"two":2,"yes":"yes","s1":"1","f":1.0,
        "neg":-1,"empty":"","abc":"abc","big":1e300})");
    // The readers take a pointer, which lets nullptr stand for a missing key.
    auto at = [&](const char* k) { return &v.at(k); };
    EXPECT_TRUE(parseBoolSafe(at("t")));
    EXPECT_TRUE(parseBoolSafe(at("one")));
    EXPECT_TRUE(parseBoolSafe(at("s1")));
    // A number other than 1 is false even though it isn't zero, and so is the word yes.
    EXPECT_FALSE(parseBoolSafe(at("two")));
    EXPECT_FALSE(parseBoolSafe(at("yes")));
    EXPECT_FALSE(parseBoolSafe(nullptr));
    // A text value of -1 is read as no value, just like an empty one.
    EXPECT_EQ(parseStringSafe(at("neg")), std::nullopt);
    EXPECT_EQ(parseStringSafe(at("empty")), std::nullopt);
    EXPECT_EQ(parseStringSafe(at("f")), "1.0");
    EXPECT_EQ(parseIntSafe(at("abc")), std::nullopt);
    // 1e300 doesn't fit an integer, so the reader returns nothing instead of converting it.
    EXPECT_EQ(parseIntSafe(at("big")), std::nullopt);
    EXPECT_EQ(parseDoubleSafe(at("abc")), std::nullopt);
    EXPECT_EQ(parseDoubleSafe(at("one")), 1.0);
}

TEST(DeviceInfoReaders, VersionTextAndFallbacks) {
    // The last two digits become the second and third parts and the rest the first: 1234 gives 12,
    // 3 and 4, while 5 is filled up with zeros.
    EXPECT_EQ(formatFirmwareNumber(5), "v0.0.5");
    EXPECT_EQ(formatFirmwareNumber(100), "v1.0.0");
    EXPECT_EQ(formatFirmwareNumber(1234), "v12.3.4");
    DeviceInfo info;
    EXPECT_EQ(info.formattedVersion(), "Unknown");
    // With no firmware number the version text is shown as it stands, without a leading v. Only
    // when both are missing does it read Unknown.
    info.version = "2.1";
    EXPECT_EQ(info.formattedVersion(), "2.1");
    EXPECT_EQ(info.toString(), "DeviceInfo(name: null, model: Legacy (10m), network: DIRECT, version: 2.1)");
    // A reply that is not an object keeps only the address.
    const DeviceInfo bad = DeviceInfo::fromEchoResponse(Json::array({1, 2}), "1.2.3.4");
    EXPECT_EQ(bad.connectionIp, "1.2.3.4");
    EXPECT_FALSE(bad.model);
}

TEST(DeviceDetection, PublishesAndClears) {
    DeviceDetectionService service;
    int infoSignals = 0;
    // A lambda connected without a receiver runs inside the emitting call, so the count is up to
    // date without an event loop.
    QObject::connect(&service, &DeviceDetectionService::deviceInfoChanged, [&] { ++infoSignals; });
    service.parseEchoResponse(Json::parse(R"({"ECHO":1,"MODEL":3})"), "192.168.4.1");
    ASSERT_TRUE(service.deviceInfo());
    EXPECT_EQ(service.deviceInfo()->targetModel(), TargetModel::model3);
    // The result is read back from lastValidation(), which clearDeviceInfo() empties together with
    // the info.
    service.validateModelForEvent(TargetModel::model3, EventType::airRifle10m);
    ASSERT_TRUE(service.lastValidation());
    EXPECT_EQ(service.lastValidation()->suggestedEvent, EventType::rifleProne50m);
    service.clearDeviceInfo();
    EXPECT_FALSE(service.deviceInfo());
    EXPECT_FALSE(service.lastValidation());
    // One signal for the parsed reply and one for clearing; the validation in between adds none.
    EXPECT_EQ(infoSignals, 2);
}

}  // namespace
}  // namespace korvex
