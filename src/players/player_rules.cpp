/*
 * Decides what the player forms accept and turns the accepted input into a record. Adding a player
 * takes three steps: validateAddForm collects the field messages, checkAddFormBeforeStore looks at
 * birth date and PIN, and buildNewPlayer assembles the record without checking anything again, so
 * the order matters. The present moment comes in as an argument instead of being read from a
 * clock, which makes ages and picker bounds depend on the inputs alone.
 */
#include "players/player_rules.h"

#include <QList>
#include <QString>
#include <algorithm>

#include "core/format.h"

namespace korvex::player_rules {

namespace {

bool isBlank(const std::string& text) {
    return QString::fromStdString(text).trimmed().isEmpty();
}

std::string twoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

DateTime midnightYearsBack(const DateTime& now, int years) {
    int day = now.day();
    // 29 February has no twin in most years; the day before stands in for it.
    if (now.month() == 2 && day == 29) {
        // From 29 February 2000, 100 years back is 1900, divisible by 100 but not by 400, so the
        // day becomes 28. From 29 February 2024, 8 years back is 2016, a leap year, and the 29th
        // stays.
        const int year = now.year() - years;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        if (!leap)
            day = 28;
    }
    return DateTime::local(now.year() - years, now.month(), day);
}

// The three event-choice functions filter this one list, which is what gives their results the
// same order.
const auto kEvents = enumValues<EventType>();

}  // namespace

std::optional<std::string> validateName(const std::string& text) {
    // A name of blanks would be stored as "" once trimmed.
    if (isBlank(text))
        return "Please enter a name";
    return std::nullopt;
}

std::optional<std::string> validateRequired(const std::string& text, const std::string& message) {
    if (isBlank(text))
        return message;
    return std::nullopt;
}

std::optional<std::string> validateClub(const std::string& text) {
    return validateRequired(text, "Club name is required");
}

std::optional<std::string> validateStateOrCountry(const std::string& text) {
    return validateRequired(text, "Required");
}

int ageOn(const DateTime& dob, const DateTime& today) {
    int age = today.year() - dob.year();
    // The year difference is one too high until the birthday is reached. Born 05/06/2001, a player
    // is 22 on 4 June 2024 and 23 the day after. Someone born on 29 February 2004 is still 18 on
    // 28 February 2023 and turns 19 on 1 March.
    if (today.month() < dob.month() || (today.month() == dob.month() && today.day() < dob.day()))
        --age;
    return age;
}

std::string formatDob(const DateTime& date) {
    return twoDigits(date.day()) + "/" + twoDigits(date.month()) + "/" +
           std::to_string(date.year());
}

std::string dobDisplayText(const std::optional<DateTime>& date, const DateTime& today) {
    if (!date)
        return {};
    return formatDob(*date) + " (Age: " + std::to_string(ageOn(*date, today)) + ")";
}

std::string formatDobUnpadded(const DateTime& date) {
    return std::to_string(date.day()) + "/" + std::to_string(date.month()) + "/" +
           std::to_string(date.year());
}

DobPickerBounds dobPickerBounds(const DateTime& now, const std::optional<DateTime>& selected,
                                const std::optional<DateTime>& initialDate) {
    // The third value, 20 years back, stays only when neither date below is given.
    DobPickerBounds b{midnightYearsBack(now, 100), midnightYearsBack(now, 8),
                      midnightYearsBack(now, 20)};
    if (selected) {
        b.initial = *selected;
    } else if (initialDate) {
        b.initial = *initialDate;
    }
    // On 10 May 2025 the bounds are 10 May 1925 and 10 May 2017, so a selected date in 2020 opens
    // the picker on 10 May 2017.
    if (b.initial < b.first)
        b.initial = b.first;
    if (b.initial > b.last)
        b.initial = b.last;
    return b;
}

std::string trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed().toStdString();
}

int characterCount(const std::string& text) {
    // UCS-4 has one unit per code point. The UTF-8 size would count "éé" as 4, and QString's own
    // size would count an emoji outside the basic plane as 2.
    return static_cast<int>(QString::fromStdString(text).toUcs4().size());
}

// Expects text that is already trimmed, since blanks count as characters here;
// checkAddFormBeforeStore does the trimming.
std::optional<std::string> checkNewProfilePin(const std::string& trimmedPin) {
    if (trimmedPin.empty())
        return "PIN is required for all players";
    if (characterCount(trimmedPin) < 4)
        return "PIN must be at least 4 characters";
    return std::nullopt;
}

std::optional<std::string> checkChangedPin(const std::string& newPin, const std::string& confirm) {
    const std::string pin = trimmed(newPin);
    if (pin.empty())
        return "PIN cannot be empty";
    // Comparing the byte size with 4 is enough, because each byte must also be an ASCII digit.
    // Digits of other scripts are refused.
    const bool fourDigits = pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](char c) {
                                return c >= '0' && c <= '9';
                            });
    if (!fourDigits)
        return "PIN must be exactly 4 digits";
    // Compared last, so a mismatch is reported only for a well-formed PIN. Both sides are trimmed:
    // " 1234" matches "1234 ".
    if (pin != trimmed(confirm))
        return "PINs do not match";
    return std::nullopt;
}

bool isIncomplete(const Player& p) {
    // The coach's name is not asked for, as buildNewPlayer itself leaves it absent when blank.
    return !p.dob || !p.mobile || !p.email || !p.club || !p.state || !p.country;
}

std::vector<EventType> upgradeEventChoices(const Player& player) {
    const EventType current = player.currentEventType();
    std::vector<EventType> out;
    for (EventType e : kEvents)
        if (e != current)
            out.push_back(e);
    return out;
}

std::vector<EventType> addableEvents(const Player& player) {
    std::vector<EventType> out;
    for (EventType e : kEvents) {
        // Looks at the rows held, not at the current event as upgradeEventChoices does: a player
        // with rows for three events is offered none of the three.
        const bool held = std::any_of(player.events.begin(), player.events.end(),
                                      [e](const PlayerEvent& pe) { return pe.eventType == e; });
        if (!held)
            out.push_back(e);
    }
    return out;
}

std::vector<EventType> extraEventChoices(EventType mainEvent) {
    std::vector<EventType> out;
    for (EventType e : kEvents)
        if (e != mainEvent)
            out.push_back(e);
    return out;
}

std::string storeErrorText(const std::string& error) {
    std::string out = error;
    const std::string mark = "DatabaseException: ";
    // Searches from the start after each removal, so repeated marks go too: "DatabaseException:
    // DatabaseException: locked" becomes "locked". Each pass shortens the text, so the loop ends.
    for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark))
        out.erase(at, mark.size());
    return out;
}

void AddPlayerForm::setExtraEvent(EventType event, bool ticked) {
    auto at = std::find(extraEvents.begin(), extraEvents.end(), event);
    // Ticking an event already listed changes nothing, so it keeps its place and appears once.
    if (ticked && at == extraEvents.end())
        extraEvents.push_back(event);
    if (!ticked && at != extraEvents.end())
        extraEvents.erase(at);
}

void AddPlayerForm::setMainEvent(EventType event) {
    mainEvent = event;
    // The former main event does not become an extra tick in exchange.
    setExtraEvent(event, false);
}

FieldErrors validateAddForm(const AddPlayerForm& form) {
    FieldErrors errors;
    auto note = [&errors](FormField field, const std::optional<std::string>& message) {
        // Only failures are entered, so an empty map means that the fields passed.
        if (message)
            errors[field] = *message;
    };
    note(FormField::name, validateName(form.name));
    note(FormField::mobile, Player::validateMobile(form.mobile));
    note(FormField::email, Player::validateEmail(form.email));
    note(FormField::club, validateClub(form.club));
    note(FormField::state, validateStateOrCountry(form.state));
    note(FormField::country, validateStateOrCountry(form.country));
    return errors;
}

std::optional<std::string> checkAddFormBeforeStore(const AddPlayerForm& form) {
    if (!form.dob)
        return "Please select a date of birth";
    return checkNewProfilePin(trimmed(form.pin));
}

Player buildNewPlayer(const AddPlayerForm& form, const DateTime& now) {
    std::vector<PlayerEvent> events;
    events.push_back(PlayerEvent{
        .playerId = "", .eventType = form.mainEvent, .addedAt = now, .lastUsedAt = now});
    for (EventType e : form.extraEvents) {
        // The form's fields are public, so the main event can also stand among the extras if it
        // was set without setMainEvent; skipping it keeps it to one row.
        if (e == form.mainEvent)
            continue;
        events.push_back(PlayerEvent{.playerId = "", .eventType = e, .addedAt = now});
    }
    // A blank coach's name is stored as absent, whereas the other texts would be stored as "".
    const std::string coach = trimmed(form.coachName);
    // The id is the epoch milliseconds of `now` as text. The age of 0 applies only without a birth
    // date, which checkAddFormBeforeStore refuses.
    Player p{
        .id = format::integer(now.millisecondsSinceEpoch()),
        .name = trimmed(form.name),
        .age = form.dob ? ageOn(*form.dob, now) : 0,
        .isAirPistol = form.mainEvent == EventType::airPistol10m,
        .isMale = form.isMale,
        .photoPath = form.photoPath,
        .lastActive = now,
        .createdAt = now,
        .pin = trimmed(form.pin),
        .eventType = form.mainEvent,
        .dob = form.dob,
        .mobile = trimmed(form.mobile),
        .email = trimmed(form.email),
        .club = trimmed(form.club),
        .coachName = coach.empty() ? std::nullopt : std::optional<std::string>(coach),
        .state = trimmed(form.state),
        .country = trimmed(form.country),
        .profileVersion = 1,
        .events = std::move(events),
        .isRightHanded = form.isRightHanded,
    };
    return p;
}

}  // namespace korvex::player_rules
