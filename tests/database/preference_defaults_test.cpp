#include <gtest/gtest.h>

#include "core/models/announcement_preferences.h"
#include "core/models/training_preferences.h"
#include "database/preference_defaults.h"

using namespace korvex;

// The database writes these texts itself into rows that lack them; a player read back from such
// a row must carry exactly the records' defaults.
TEST(PreferenceDefaultsTest, StoredDefaultsAreTheRecordsOwnDefaults) {
    EXPECT_EQ(database::kDefaultTrainingPreferencesJson,
              TrainingPreferences::defaultPreferences().toJson());
    EXPECT_EQ(database::kDefaultAnnouncementPreferencesJson,
              AnnouncementPreferences::defaults().toJson());
}
