#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"

// The rules of the player forms: field checks, ages, the date-of-birth picker's bounds, PIN
// rules and the records the forms store.
namespace korvex::player_rules {

// ---- Field checks: nullopt when the value passes, else the message under the field --------

std::optional<std::string> validateName(const std::string& text);  // blank -> refused
std::optional<std::string> validateRequired(const std::string& text, const std::string& message);
std::optional<std::string> validateClub(const std::string& text);  // "Club name is required"
std::optional<std::string> validateStateOrCountry(const std::string& text);  // "Required"

// ---- Dates ---------------------------------------------------------------------------------

// Whole years from `dob` to `today`; the birthday itself counts the new year.
int ageOn(const DateTime& dob, const DateTime& today);
// "05/06/2001"
std::string formatDob(const DateTime& date);
// "05/06/2001 (Age: 23)"; "" without a date.
std::string dobDisplayText(const std::optional<DateTime>& date, const DateTime& today);
// "5/3/2008": the profile page's form, without leading zeros.
std::string formatDobUnpadded(const DateTime& date);

struct DobPickerBounds {
    DateTime first;
    DateTime last;
    DateTime initial;
};
// First selectable day 100 years back, last 8 years back, opening at the selected date, else
// the given initial date, else 20 years back, pulled inside the bounds; all at local midnight.
DobPickerBounds dobPickerBounds(const DateTime& now, const std::optional<DateTime>& selected,
                                const std::optional<DateTime>& initialDate);

// ---- PINs ----------------------------------------------------------------------------------

// The add form's PIN (already trimmed): any 4 characters. nullopt when accepted.
std::optional<std::string> checkNewProfilePin(const std::string& trimmedPin);
// A changed PIN: trimmed, then exactly four ASCII digits, then equal to the confirmation.
std::optional<std::string> checkChangedPin(const std::string& newPin, const std::string& confirm);
// Leading and trailing white space removed (the forms' trim).
std::string trimmed(const std::string& text);
// Exactly four characters: counts code points, so "é" is one character.
int characterCount(const std::string& text);

// ---- Profiles ------------------------------------------------------------------------------

// Lacks any of date of birth, mobile, e-mail, club, state or country (absent, not empty).
bool isIncomplete(const Player& player);

// The nine events less the player's current one, in catalogue order.
std::vector<EventType> upgradeEventChoices(const Player& player);
// The nine events less those the player holds rows for, in catalogue order.
std::vector<EventType> addableEvents(const Player& player);
// The add form's extra-event check boxes: every event but the main one.
std::vector<EventType> extraEventChoices(EventType mainEvent);

// A store error as the add form shows it: every "DatabaseException: " removed.
std::string storeErrorText(const std::string& error);

// ---- The add-player form -------------------------------------------------------------------

struct AddPlayerForm {
    std::string name, pin, mobile, email, club, coachName, state, country;
    std::optional<std::string> photoPath;
    std::optional<DateTime> dob;
    bool isMale = true;
    bool isRightHanded = true;
    EventType mainEvent = EventType::airPistol10m;
    std::vector<EventType> extraEvents;  // in the order of ticking

    // Ticking an event adds it at the end; unticking removes it.
    void setExtraEvent(EventType event, bool ticked);
    // The main event changes; an extra tick of the same event is dropped.
    void setMainEvent(EventType event);
};

enum class FormField { name, mobile, email, club, state, country };
using FieldErrors = std::map<FormField, std::string>;

// The checks of the fields, run together.
FieldErrors validateAddForm(const AddPlayerForm& form);

// After the fields pass: the message that stops the add ("Please select a date of birth", the
// PIN messages), or nullopt.
std::optional<std::string> checkAddFormBeforeStore(const AddPlayerForm& form);

// The record the form stores: trimmed texts, age from the date of birth, the main event's
// PlayerEvent first (with a last-use time) and then the extra events in ticking order.
Player buildNewPlayer(const AddPlayerForm& form, const DateTime& now);

}  // namespace korvex::player_rules
