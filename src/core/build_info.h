#pragma once

// What this build says about itself and its maker: the program's name and version, and the
// support and company details shown by the help screen and the contact panels. Every value a
// distribution would brand lives here and nowhere else. The contact values are deliberately
// fictitious placeholders (reserved ".invalid" domain, "+00" country code) until the maker's
// real ones are supplied for a release build.
namespace korvex::build_info {

inline constexpr const char* kApplicationName = "Korvex";

// Keep equal to the VERSION in the top-level CMakeLists.txt (a test compares them).
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kBuildNumber = "1";

// A telephone number as the contact panel shows it: the country code, one blank, the rest.
struct PhoneNumber {
    const char* countryCode;
    const char* nationalNumber;
};

inline constexpr PhoneNumber kSupportPhones[3] = {
    {"+00", "0000000001"},
    {"+00", "0000000002"},
    {"+00", "0000000003"},
};
inline constexpr const char* kSupportEmail = "support@example.invalid";
// The web address as a bare domain; the link opened is "https://" followed by it.
inline constexpr const char* kSupportWebDomain = "www.example.invalid";

// The maker's details of the "About Korvex" help topic.
inline constexpr const char* kCompanyName = "Example Targets Ltd. (placeholder)";
inline constexpr const char* kCompanyEmail = "info@example.invalid";
inline constexpr PhoneNumber kCompanyPhone = {"+00", "0000000000"};
inline constexpr const char* kCompanyWebDomain = "www.example.invalid";

}  // namespace korvex::build_info
