#pragma once

#include <QFileInfo>
#include <QString>

#include "core/settings/preferences.h"
#include "core/settings/support_contacts.h"

namespace korvex::test {

// The support contacts an installer writes, as raw setting values (empty: the key stays unset).
struct SupportContactValues {
    QString phone1{}, phone2{}, phone3{}, email{}, web{};
};

// Writes `values` into the program's settings store (Preferences()'s location as it stands when
// made: the tests' scratch store, or a tour's own) and takes every support key out again when it
// goes, so the next test starts with none set.
class SupportContactsSetting {
public:
    explicit SupportContactsSetting(const SupportContactValues& values)
        : location_(Preferences::defaultLocation()) {
        Preferences store(location_);
        const std::pair<const char*, const QString*> keys[] = {
            {settings_keys::kSupportPhone1, &values.phone1},
            {settings_keys::kSupportPhone2, &values.phone2},
            {settings_keys::kSupportPhone3, &values.phone3},
            {settings_keys::kSupportEmail, &values.email},
            {settings_keys::kSupportWeb, &values.web}};
        for (const auto& [key, value] : keys)
            if (!value->isEmpty())
                store.write(QString::fromLatin1(key), *value);
    }
    ~SupportContactsSetting() {
        // A store that went with its folder (a tour's, ended first) is not made again.
        if (!location_.isEmpty() && !QFileInfo::exists(location_))
            return;
        Preferences store(location_);
        for (const char* key : {settings_keys::kSupportPhone1, settings_keys::kSupportPhone2,
                                settings_keys::kSupportPhone3, settings_keys::kSupportEmail,
                                settings_keys::kSupportWeb})
            store.remove(QString::fromLatin1(key));
    }
    SupportContactsSetting(const SupportContactsSetting&) = delete;
    SupportContactsSetting& operator=(const SupportContactsSetting&) = delete;

private:
    QString location_;
};

}  // namespace korvex::test
