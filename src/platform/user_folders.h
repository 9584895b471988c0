#pragma once

#include <QString>
#include <optional>

namespace korvex {

// The two environment values the program's file folders are derived from. Read from the
// process environment; tests point them at temporary folders through the override so that no
// test touches the real home.
struct UserFolderEnv {
    std::optional<QString> home;         // HOME
    std::optional<QString> userProfile;  // USERPROFILE
};

UserFolderEnv userFolderEnv();
// nullopt: the process environment again.
void setUserFolderEnvOverride(std::optional<UserFolderEnv> env);

// HOME, or USERPROFILE when HOME is not set at all; nullopt when neither is set.
std::optional<QString> userHomeFolder();

// <home>/Downloads (home as userHomeFolder) when that folder exists, else nullopt. USERPROFILE
// is consulted only when HOME is not set, not when HOME has no Downloads folder.
std::optional<QString> downloadsFolder();

}  // namespace korvex
