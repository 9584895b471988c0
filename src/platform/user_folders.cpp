/*
 * Finds the home and Downloads folders from two environment values. Lookups go through
 * userFolderEnv(), which prefers the override and otherwise reads the environment afresh, so a
 * change shows at the next call.
 */
#include "platform/user_folders.h"

#include <QFileInfo>
#include <QtGlobal>

namespace korvex {

namespace {

std::optional<UserFolderEnv>& envOverride() {
    static std::optional<UserFolderEnv> value;
    return value;
}

// Keeps an unset variable apart from an empty one. userHomeFolder() depends on this: HOME set to
// empty text still wins over USERPROFILE.
std::optional<QString> readEnv(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

}  // namespace

UserFolderEnv userFolderEnv() {
    if (envOverride())
        return *envOverride();
    return UserFolderEnv{readEnv("HOME"), readEnv("USERPROFILE")};
}

void setUserFolderEnvOverride(std::optional<UserFolderEnv> env) {
    envOverride() = std::move(env);
}

std::optional<QString> userHomeFolder() {
    const UserFolderEnv env = userFolderEnv();
    if (env.home)
        return env.home;
    return env.userProfile;
}

std::optional<QString> downloadsFolder() {
    const std::optional<QString> home = userHomeFolder();
    if (!home)
        return std::nullopt;
    const QString candidate = *home + QStringLiteral("/Downloads");
    if (!QFileInfo(candidate).isDir())
        return std::nullopt;
    return candidate;
}

}  // namespace korvex
