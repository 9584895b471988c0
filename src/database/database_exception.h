#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace korvex {

// The error of the database layer: what failed in the store's own words and, where the store
// caught an underlying error, that error's text. what() gives the text form
// "DatabaseException: <message>" with "\nDetails: <details>" when details are present (an
// empty text counts as present).
class DatabaseException : public std::runtime_error {
public:
    explicit DatabaseException(std::string message, std::optional<std::string> details = std::nullopt);

    const std::string& message() const { return message_; }
    const std::optional<std::string>& details() const { return details_; }

private:
    std::string message_;
    std::optional<std::string> details_;
};

// The start-up sequence's fatal database error ("AppDatabaseException: <message>").
class AppDatabaseException : public std::runtime_error {
public:
    explicit AppDatabaseException(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

}  // namespace korvex
