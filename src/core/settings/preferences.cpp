/*
 * Wraps QSettings so that reads are strictly typed and writes report whether they reached the
 * store. A read fetches the raw QVariant and passes it to the matching converter in the
 * preferences namespace, which gives nullopt rather than a made-up default. A write or removal
 * first checks that the file is not known to be malformed, then changes the store and syncs it at
 * once. The default path and the record of malformed files are shared by all Preferences objects
 * in the process.
 */
#include "core/settings/preferences.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <cmath>
#include <limits>
#include <map>

#include "core/format.h"

namespace korvex {

namespace {

// A function-local static exists from its first use, whatever order other static objects are
// initialised in.
QString& defaultPath() {
    static QString path;
    return path;
}

// An explicit path wins, then the default path; with neither, QSettings picks the platform's own
// store from the application's name and organisation.
std::unique_ptr<QSettings> openStore(const QString& iniPath) {
    const QString& path = iniPath.isEmpty() ? defaultPath() : iniPath;
    if (path.isEmpty()) return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString statusText(QSettings::Status status, const QString& where) {
    switch (status) {
        case QSettings::NoError:
            return {};
        case QSettings::AccessError:
            return QStringLiteral("the preferences store cannot be accessed (%1)").arg(where);
        case QSettings::FormatError:
            return QStringLiteral("the preferences store is malformed (%1); it is left as it is")
                .arg(where);
    }
    return QStringLiteral("the preferences store failed (%1)").arg(where);
}

bool isIntegerType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

bool isFloatType(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// INI files hand most values back as text, so this is the usual route for every converter. A list,
// which QSettings makes of an unquoted value with commas, gives nullopt.
std::optional<QString> textOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return std::nullopt;
}

std::optional<long long> wholeFromDouble(double d) {
    // 2^63 itself is out of range; every double below it in magnitude converts exactly.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<long long>(d);
}

// Qt reports a malformed file only to the first QSettings that parses it; later ones share the
// parsed copy and report no error. The files reported malformed are therefore remembered here
// with their size and time, until the file changes on disk.
struct FileStamp {
    // -1 marks a missing file, which keeps it distinct from an empty one of size 0.
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
    const QFileInfo info(path);
    return {info.exists() ? info.size() : -1, info.lastModified()};
}

// Guards the map below; rememberMalformed and knownMalformed hold it for their whole run.
QMutex malformedLock;
std::map<QString, FileStamp>& malformedFiles() {
    static std::map<QString, FileStamp> files;
    return files;
}

void rememberMalformed(const QString& path) {
    QMutexLocker lock(&malformedLock);
    malformedFiles()[path] = stampOf(path);
}

// A different size or modification time drops the entry, so a file that was edited or deleted is
// no longer held to be malformed.
bool knownMalformed(const QString& path) {
    QMutexLocker lock(&malformedLock);
    auto it = malformedFiles().find(path);
    if (it == malformedFiles().end())
        return false;
    if (it->second == stampOf(path))
        return true;
    malformedFiles().erase(it);
    return false;
}

}  // namespace

namespace preferences {

// Only 1 and 0 count among integers: 2 gives nullopt, not true. Text is trimmed and its case
// ignored, so " TRUE " is true while "yes" is nullopt.
std::optional<bool> toBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (isIntegerType(value)) {
        const long long n = value.toLongLong();
        if (n == 1) return true;
        if (n == 0) return false;
        return std::nullopt;
    }
    if (auto text = textOf(value)) {
        const QString t = text->trimmed().toLower();
        if (t == u"true" || t == u"1") return true;
        if (t == u"false" || t == u"0") return false;
    }
    return std::nullopt;
}

std::optional<long long> toInt(const QVariant& value) {
    // Unsigned values are checked first because those above the signed maximum would turn negative
    // in toLongLong.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        const qulonglong n = value.toULongLong();
        if (n > static_cast<qulonglong>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(n);
    }
    if (isIntegerType(value)) return value.toLongLong();
    if (isFloatType(value)) return wholeFromDouble(value.toDouble());
    if (auto text = textOf(value)) {
        const QString t = text->trimmed();
        bool ok = false;
        // Whole-number parsing comes first because a double loses digits beyond 2^53. The fallback
        // accepts "1e3" as 1000 and refuses "2.5".
        const long long n = t.toLongLong(&ok);
        if (ok) return n;
        const double d = t.toDouble(&ok);
        if (ok) return wholeFromDouble(d);
    }
    return std::nullopt;
}

std::optional<double> toDouble(const QVariant& value) {
    if (isIntegerType(value) || isFloatType(value)) {
        const double d = value.toDouble();
        if (std::isfinite(d)) return d;
        return std::nullopt;
    }
    if (auto text = textOf(value)) {
        bool ok = false;
        const double d = text->trimmed().toDouble(&ok);
        // Qt parses "inf" and "nan" successfully, so ok alone would let them through.
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

std::optional<std::string> toString(const QVariant& value) {
    if (auto text = textOf(value)) return text->toStdString();
    if (isIntegerType(value)) return value.toString().toStdString();
    if (isFloatType(value)) return format::shortest(value.toDouble());
    return std::nullopt;
}

}  // namespace preferences

Preferences::Preferences() : Preferences(defaultPath()) {}

Preferences::Preferences(const QString& iniPath) : settings_(openStore(iniPath)) {
    // Must run before error_ is set: the first object to parse a bad file records it here, and
    // isMalformed then gives later objects the same error although their own status is NoError.
    if (settings_->status() == QSettings::FormatError)
        rememberMalformed(settings_->fileName());
    error_ = statusText(isMalformed() ? QSettings::FormatError : settings_->status(),
                        settings_->fileName());
}

bool Preferences::isMalformed() const {
    return !settings_->fileName().isEmpty() && knownMalformed(settings_->fileName());
}

Preferences::~Preferences() = default;

// Affects only objects constructed afterwards; existing ones keep the store they opened.
void Preferences::setDefaultLocation(const QString& iniPath) { defaultPath() = iniPath; }

QString Preferences::defaultLocation() { return defaultPath(); }

bool Preferences::isReadable() const {
    return settings_->status() == QSettings::NoError && !isMalformed();
}

QString Preferences::location() const { return settings_->fileName(); }

bool Preferences::contains(const QString& key) const { return settings_->contains(key); }

// A missing key gives an invalid QVariant, which the converters turn into nullopt just like an
// unconvertible value; contains tells the two apart.
QVariant Preferences::readRaw(const QString& key) const { return settings_->value(key); }

std::optional<bool> Preferences::readBool(const QString& key) const {
    return preferences::toBool(readRaw(key));
}

std::optional<long long> Preferences::readInt(const QString& key) const {
    return preferences::toInt(readRaw(key));
}

std::optional<double> Preferences::readDouble(const QString& key) const {
    return preferences::toDouble(readRaw(key));
}

std::optional<std::string> Preferences::readString(const QString& key) const {
    return preferences::toString(readRaw(key));
}

// QSettings writes a malformed file back with only the entries it could read, dropping the rest;
// such a file is left for the user to mend, and every write to it fails.
bool Preferences::write(const QString& key, const QVariant& value) {
    // The check has to precede setValue: QSettings keeps the change in memory and would still
    // flush it later, at the latest in its destructor.
    if (isMalformed())
        return false;
    settings_->setValue(key, value);
    return commit();
}

bool Preferences::remove(const QString& key) {
    if (isMalformed())
        return false;
    // QSettings also removes the keys nested under this one, so removing "a" takes "a/b" with it.
    settings_->remove(key);
    return commit();
}

bool Preferences::commit() {
    // setValue and remove return nothing, so a failed write shows only in the status after a sync.
    settings_->sync();
    const auto status = settings_->status();
    if (status == QSettings::NoError) return true;
    error_ = statusText(status, settings_->fileName());
    return false;
}

}  // namespace korvex
