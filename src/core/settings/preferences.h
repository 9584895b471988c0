#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace korvex {

// The program-wide key/value preferences store, opened afresh by each user so that every read
// sees what any other part of the program wrote last.
//
// Values come back through lenient readers: the store may hold what an older version wrote, in
// another type (an INI file gives every scalar back as text; the Windows registry keeps integer
// and text types apart). A value that cannot be read as the wanted type reads as missing, so the
// caller's default applies; nothing here throws.
class Preferences {
public:
    // The program's store: the INI file named by setDefaultLocation(), else the platform's own
    // store for the application's organisation and name.
    Preferences();
    // An INI file at this path; an empty path means the program's store, as Preferences().
    explicit Preferences(const QString& iniPath);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Where Preferences() opens the store. The application root leaves it empty; tests point it
    // at a throw-away INI file.
    static void setDefaultLocation(const QString& iniPath);
    static QString defaultLocation();

    // False when the store could not be read (unreadable or malformed file); the reason is in
    // errorText(). Reads then give missing values.
    bool isReadable() const;
    QString errorText() const { return error_; }
    QString location() const;

    bool contains(const QString& key) const;
    QVariant readRaw(const QString& key) const;
    std::optional<bool> readBool(const QString& key) const;
    std::optional<long long> readInt(const QString& key) const;
    std::optional<double> readDouble(const QString& key) const;
    std::optional<std::string> readString(const QString& key) const;

    // Each write reaches the storage before it returns; false (with errorText()) when the store
    // could not be written. A store Qt reported malformed is never written: rewriting it would
    // drop every entry Qt could not read.
    bool write(const QString& key, const QVariant& value);
    bool remove(const QString& key);

private:
    bool commit();
    bool isMalformed() const;

    std::unique_ptr<QSettings> settings_;
    QString error_;
};

// The conversions behind the readers, one stored value at a time.
namespace preferences {
// A flag: a bool; the integers 1 and 0; the texts "true"/"false"/"1"/"0" (any case, blanks
// around ignored). Anything else is unreadable.
std::optional<bool> toBool(const QVariant& value);
// A whole number: an integer; a finite whole double; a text holding either. A fraction, a bool
// or other text is unreadable.
std::optional<long long> toInt(const QVariant& value);
// A number: an integer or a finite double, or a text holding one.
std::optional<double> toDouble(const QVariant& value);
// A text: a string or UTF-8 bytes; numbers give their decimal text. A list is unreadable.
std::optional<std::string> toString(const QVariant& value);
}  // namespace preferences

}  // namespace korvex
