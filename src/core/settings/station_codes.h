#pragma once

// The station's built-in codes: what they are until an operator changes them (SettingsService).
// The target's firmware knows the factory-reset guard too; see src/device/PROTOCOL.md.
namespace korvex::station_codes {

// Opens the status bar's connection settings and the command console.
inline constexpr const char* kDefaultConsolePassword = "TW583";
// Guards target naming and the factory reset in the System Controls.
inline constexpr const char* kDefaultAdminPassword = "setup98761";
// The value INIT carries to confirm a factory reset (INIT 1 is the calibration's reset).
inline constexpr int kDefaultFactoryResetGuard = 4826;
// Opens the developer tool's shot injector.
inline constexpr const char* kDefaultDevToolPassword = "Kelp80736";
// The PIN of players made from athlete-results files.
inline constexpr const char* kDefaultImportPin = "5283";
// Opens the command console's administration panel.
inline constexpr const char* kDefaultConsoleAdminPassword = "vault846";

}  // namespace korvex::station_codes
