/*
 * Holds the calibration values the emulated target keeps and changes them as commands arrive.
 * take() gets one key and value at a time and stores the value, runs a reset or notes the command
 * as text. DOPPLER has no member here: it lives in the caller's identity object, which is why
 * take(), reset() and describe() are handed that object.
 */
#include "calibration_memory.h"

#include <QString>

namespace korvex::emulator {

CalibrationMemory::CalibrationMemory() {
    for (const char* key : kOffsetKeys)
        offsets_[key] = 0;
}

// An override wins over the model. Without one, MODEL 3 gives 70.0, while MODEL 1 or no readable
// MODEL gives 55.0.
double CalibrationMemory::defaultDoppler(const Json& identity) const {
    if (defaultOverride_)
        return *defaultOverride_;
    const auto model = json::integer(identity, "MODEL");
    return model && (*model == 2 || *model == 3) ? 70.0 : 55.0;
}

void CalibrationMemory::reset(Json& identity) {
    for (const char* key : kOffsetKeys)
        offsets_[key] = 0;
    angle_.reset();
    identity["DOPPLER"] = defaultDoppler(identity);
    ++resets_;
}

bool CalibrationMemory::take(const std::string& key, const Json& value, Json& identity) {
    // INIT with another value, such as 0, matches no later branch and returns false.
    if (key == "INIT" && value.is_number_integer() && value.get<long long>() == 1) {
        reset(identity);
        return true;
    }
    if (key == "DOPPLER" && value.is_number()) {
        identity["DOPPLER"] = value;
        return true;
    }
    if (key == "ANGLE") {
        angle_ = value;
        return true;
    }
    for (const char* k : kOffsetKeys) {
        if (key == k) {
            offsets_[key] = value;
            return true;
        }
    }
    // These keys change no calibration value; they are only written down, {"TEST":1} as "TEST 1".
    const bool recorded =
        key == "TEST" || key == "NONVOL_BACKUP" || key == "NONVOL_RESTORE" ||
        (key == "RESET" && value.is_number_integer() && value.get<long long>() == 1);
    if (recorded)
        records_ << QString::fromStdString(key + " " + json::dump(value));
    return recorded;
}

QStringList CalibrationMemory::describe(const Json& identity) const {
    QStringList out;
    QStringList offsets;
    for (const char* key : kOffsetKeys)
        offsets << QStringLiteral("%1=%2").arg(QLatin1String(key),
                                               QString::fromStdString(json::dump(offsets_[key])));
    out << QStringLiteral("offsets %1").arg(offsets.join(QLatin1Char(' ')));
    out << QStringLiteral("angle %1")
               .arg(angle_ ? QString::fromStdString(json::dump(*angle_)) : QStringLiteral("none"));
    // The reported value stands beside the default because a DOPPLER command can make them differ
    // until the next reset.
    const Json* doppler = json::child(identity, "DOPPLER");
    out << QStringLiteral("doppler %1 (default %2%3), resets %4")
               .arg(doppler ? QString::fromStdString(json::dump(*doppler)) : QStringLiteral("none"))
               .arg(QString::fromStdString(json::dump(Json(defaultDoppler(identity)))))
               .arg(defaultOverride_ ? QStringLiteral(", set") : QString())
               .arg(resets_);
    out << QStringLiteral("recorded %1")
               .arg(records_.isEmpty() ? QStringLiteral("none")
                                       : records_.join(QStringLiteral(", ")));
    return out;
}

}  // namespace korvex::emulator
