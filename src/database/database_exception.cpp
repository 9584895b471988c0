/*
 * Builds the what() text of the two database errors and keeps the bare message beside it.
 */
#include "database/database_exception.h"

namespace korvex {

namespace {
std::string databaseText(const std::string& message, const std::optional<std::string>& details) {
    std::string text = "DatabaseException: " + message;
    if (details) text += "\nDetails: " + *details;
    return text;
}
}  // namespace

// The base is initialised first, so databaseText() reads both arguments before the members below
// move them away.
DatabaseException::DatabaseException(std::string message, std::optional<std::string> details)
    : std::runtime_error(databaseText(message, details)),
      message_(std::move(message)),
      details_(std::move(details)) {}

AppDatabaseException::AppDatabaseException(std::string message)
    : std::runtime_error("AppDatabaseException: " + message), message_(std::move(message)) {}

}  // namespace korvex
