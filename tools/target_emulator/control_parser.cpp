/*
 * Turns one typed control line into a ControlAction, or into an error text, without carrying
 * anything out. parseControlLine() filters blank and comment lines and hands the rest to
 * parseAction(), which takes off an optional @N, picks the verb and calls the helper for that
 * verb's arguments. Helpers report bad input by throwing through fail(), so none of them returns a
 * half-checked result, and parseControlLine() catches what they throw. Message verbs build their
 * bytes here; other verbs fill in fields of the action. validateScript() sends whole scripts down
 * the same path.
 */
#include "control_parser.h"

#include <cmath>

#include <QRegularExpression>
#include <map>

namespace korvex::emulator {

namespace {

// Thrown inside the parser only; parseControlLine turns it into the line's error.
struct LineError {
    // Shown to the person typing as it stands, so it should name the verb and what was expected.
    QString message;
};

// The noreturn mark lets functions that return a value end in fail(), and tells the compiler that
// code after a failed check is not reached.
[[noreturn]] void fail(const QString& message) {
    throw LineError{message};
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Wants exactly one word, in either case. Callers whose on or off follows another word pass
// args.mid(1), so that the count still holds.
bool parseOnOff(const QStringList& args, const QString& verb) {
    if (args.size() != 1)
        fail(QStringLiteral("%1 needs on or off").arg(verb));
    const QString v = args[0].toLower();
    if (v == QLatin1String("on"))
        return true;
    if (v == QLatin1String("off"))
        return false;
    fail(QStringLiteral("%1: expected on or off, got '%2'").arg(verb, args[0]));
}

// Accepts 0 to max, both included. A number too large for an int fails the conversion, so with a
// max of 10000 the word 3000000000 gets the "whole number" message and 10001 the "at most" one.
int parseCount(const QString& word, const QString& what, int max) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok || n < 0)
        fail(QStringLiteral("%1 must be a whole number of 0 or more, got '%2'").arg(what, word));
    if (n > max)
        fail(QStringLiteral("%1 must be at most %2, got %3").arg(what).arg(max).arg(n));
    return n;
}

// key=value; a word without "=" is a flag (value nullopt).
struct Pair {
    // For a word without "=", this is the whole word.
    QString key;
    std::optional<QString> value;
};

// Cuts at the first "=", so "STAGE=a=b" gives the key STAGE and the value "a=b". "STAGE=" gives an
// empty value, which is not the same as no value; callers tell the two apart.
Pair splitPair(const QString& word) {
    const int eq = word.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {word, std::nullopt};
    if (eq == 0)
        fail(QStringLiteral("'%1' has no key before '='").arg(word));
    return {word.left(eq), word.mid(eq + 1)};
}

// Gives JSON text ready for addRaw(). A bare flag counts as 1, so "error" becomes "error":1, while
// "error=" is refused because it is more likely a slip than a wish for empty text.
std::string valueText(const Pair& p) {
    if (!p.value)
        return "1";
    if (p.value->isEmpty())
        fail(QStringLiteral("%1= needs a value").arg(p.key));
    return jsonValueTextOrString(utf8(*p.value));
}

// Stricter than valueText(): a word that is not a JSON value is an error here and does not become
// a string, so a mistyped coordinate is caught before it is sent. The index is checked first,
// which also gives the usage hint when x or y is left out.
std::string coordinate(const QStringList& args, int index, const QString& verb, const char* axis) {
    if (args.size() <= index)
        fail(QStringLiteral("%1 needs x and y, as in '%1 1.2 -0.4'").arg(verb));
    auto text = jsonValueText(utf8(args[index]));
    if (!text) {
        fail(QStringLiteral(
                 "%1: %2 must be a number or a JSON value, got '%3' (use raw to send any text)")
                 .arg(verb, QLatin1String(axis), args[index]));
    }
    return *text;
}

// The rest of the line after the verb: a JSON value when it is one, else the text as typed.
std::string restValue(const QString& rest, const QString& verb) {
    // rest was trimmed by parseAction(), so a verb followed by nothing but blanks ends here as
    // well.
    if (rest.isEmpty())
        fail(QStringLiteral("%1 needs a value").arg(verb));
    return jsonValueTextOrString(utf8(rest));
}

// The first two words are x and y; the others are added in the order typed. Keys outside the known
// options are let through when they have a value, so a test can send a field the parser knows
// nothing about.
QByteArray shotMessage(const QStringList& args) {
    WireObject m;
    m.addRaw("x", coordinate(args, 0, QStringLiteral("shot"), "x"));
    m.addRaw("y", coordinate(args, 1, QStringLiteral("shot"), "y"));
    static const std::map<QString, const char*> aliases = {
        {QStringLiteral("decimal"), "decimalScore"}, {QStringLiteral("inner"), "isInnerTen"}};
    for (int i = 2; i < args.size(); ++i) {
        Pair p = splitPair(args[i]);
        // A bare word is accepted just for error and miss. Without this check a mistyped or stray
        // word would go out as a key with the value 1.
        if (!p.value && p.key != QLatin1String("error") && p.key != QLatin1String("miss"))
            fail(QStringLiteral(
                     "shot: unknown flag '%1' (options: score= decimal= inner= miss= error)")
                     .arg(p.key));
        auto alias = aliases.find(p.key);
        const std::string key = alias != aliases.end() ? alias->second : utf8(p.key);
        // The check uses the key after alias lookup, so "decimal=9.5 decimalScore=9.4" is refused
        // though the words differ. It also refuses "x=3", since x is already set from the first
        // word.
        if (m.has(key))
            fail(QStringLiteral("shot: %1 given twice").arg(p.key));
        m.addRaw(key, valueText(p));
    }
    return m.bytes();
}

// Same rules as shotMessage() but without aliases. The fields gather in an inner object that
// becomes the value of "shot": "legacy 1 2 miss" sends a shot with x 1, y 2 and miss 1.
QByteArray legacyMessage(const QStringList& args) {
    WireObject inner;
    inner.addRaw("x", coordinate(args, 0, QStringLiteral("legacy"), "x"));
    inner.addRaw("y", coordinate(args, 1, QStringLiteral("legacy"), "y"));
    for (int i = 2; i < args.size(); ++i) {
        Pair p = splitPair(args[i]);
        if (!p.value && p.key != QLatin1String("error") && p.key != QLatin1String("miss"))
            fail(QStringLiteral("legacy: unknown flag '%1' (options: miss= error index= type=)")
                     .arg(p.key));
        if (inner.has(utf8(p.key)))
            fail(QStringLiteral("legacy: %1 given twice").arg(p.key));
        inner.addRaw(utf8(p.key), valueText(p));
    }
    WireObject m;
    m.addRaw("shot", inner.bytes().toStdString());
    return m.bytes();
}

// Options are collected first and written afterwards, so the message has the order S, X, Y, T and
// then the extra keys, however the line was typed.
QByteArray shot25Message(const QStringList& args) {
    const std::string x = coordinate(args, 0, QStringLiteral("shot25"), "X");
    const std::string y = coordinate(args, 1, QStringLiteral("shot25"), "Y");
    // "shot25 1 2" sends S 1 and T 0. "S=none" or "T=none" empties the optional and leaves the key
    // out. A repeated S= or T= replaces the earlier one.
    std::optional<std::string> s = "1", t = "0";
    std::vector<std::pair<std::string, std::string>> rest;
    for (int i = 2; i < args.size(); ++i) {
        Pair p = splitPair(args[i]);
        const bool none = p.value && *p.value == QLatin1String("none");
        if (p.key == QLatin1String("S")) {
            s = none ? std::nullopt : std::optional(valueText(p));
        } else if (p.key == QLatin1String("T")) {
            t = none ? std::nullopt : std::optional(valueText(p));
        } else if (!p.value && p.key != QLatin1String("shot")) {
            fail(
                QStringLiteral("shot25: unknown flag '%1' (options: S= T= time= shot)").arg(p.key));
        } else {
            rest.emplace_back(utf8(p.key), valueText(p));
        }
    }
    WireObject m;
    if (s)
        m.addRaw("S", *s);
    m.addRaw("X", x);
    m.addRaw("Y", y);
    if (t)
        m.addRaw("T", *t);
    // The extra keys are checked against the finished front part, so "X=5" is refused as a second
    // X, just as a key repeated among the extras is.
    for (auto& [k, v] : rest) {
        if (m.has(k))
            fail(QStringLiteral("shot25: %1 given twice").arg(QString::fromStdString(k)));
        m.addRaw(k, v);
    }
    return m.bytes();
}

// Adds the words from index from onwards to the object it was given. Keys already in that object
// count as used, so "state25 GREEN STATE=RED" fails as given twice.
QByteArray pairsMessage(const QStringList& args, int from, WireObject m, const QString& verb) {
    for (int i = from; i < args.size(); ++i) {
        Pair p = splitPair(args[i]);
        if (!p.value)
            fail(QStringLiteral("%1: expected KEY=VALUE, got '%2'").arg(verb, args[i]));
        if (m.has(utf8(p.key)))
            fail(QStringLiteral("%1: %2 given twice").arg(verb, p.key));
        m.addRaw(utf8(p.key), valueText(p));
    }
    return m.bytes();
}

// The words lane, timestamp, msgId and data set the envelope; any other KEY=VALUE becomes a member
// of the data object. "relay SESSION_START lane=3 shots=10" therefore puts lane 3 at the top level
// and shots 10 inside data.
QByteArray relayMessage(const QStringList& args) {
    if (args.isEmpty())
        fail(QStringLiteral("relay needs a type, as in 'relay SESSION_START lane=3'"));
    // Without options a message carries lane 0 and the time at which the line was parsed, which
    // for a held or delayed message is earlier than the time it is written. msgId has no default
    // and appears only when given.
    std::string lane = "0", timestamp = std::to_string(epochMilliseconds());
    bool hasLane = true, hasTimestamp = true, hasData = true;
    std::optional<std::string> msgId;
    Json data = Json::object();
    for (int i = 1; i < args.size(); ++i) {
        Pair p = splitPair(args[i]);
        if (!p.value)
            fail(QStringLiteral("relay: expected KEY=VALUE, got '%1'").arg(args[i]));
        const bool none = *p.value == QLatin1String("none");
        if (p.key == QLatin1String("lane")) {
            hasLane = !none;
            if (!none)
                lane = valueText(p);
        } else if (p.key == QLatin1String("timestamp")) {
            hasTimestamp = !none;
            if (!none)
                timestamp = valueText(p);
        } else if (p.key == QLatin1String("msgId")) {
            msgId = valueText(p);
        } else if (p.key == QLatin1String("data")) {
            hasData = !none;
            if (none)
                continue;
            auto parsed = json::tryParse(utf8(*p.value));
            if (!parsed || !parsed->is_object())
                fail(QStringLiteral("relay: data must be a JSON object, got '%1'").arg(*p.value));
            // The object is merged into data and does not replace it, and the later word wins:
            // "a=1 data={"a":2}" leaves a at 2, while the reverse order leaves it at 1.
            for (auto it = parsed->begin(); it != parsed->end(); ++it)
                data[it.key()] = it.value();
        } else {
            if (p.value->isEmpty())
                fail(QStringLiteral("%1= needs a value").arg(p.key));
            data[utf8(p.key)] = jsonValueOrString(utf8(*p.value));
        }
    }
    WireObject m;
    // Written in a fixed order, type, lane, data, timestamp, msgId, independent of the order of
    // the words.
    m.addRaw("type", jsonValueTextOrString(utf8(args[0])));
    if (hasLane)
        m.addRaw("lane", lane);
    if (hasData)
        m.addJson("data", data);
    if (hasTimestamp)
        m.addRaw("timestamp", timestamp);
    if (msgId)
        m.addRaw("msgId", *msgId);
    return m.bytes();
}

// Blanks may stand anywhere, so "7b 00 ff 7d" and "7b00ff7d" give the same four bytes. The pattern
// must be checked first because fromHex() skips characters that are not hex digits, which would
// send other bytes than those typed without a word. It also refuses an odd number of digits and an
// empty line.
QByteArray hexBytes(const QString& rest) {
    QString digits = rest;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!hex.match(digits).hasMatch())
        fail(QStringLiteral("hex needs pairs of hex digits, as in 'hex 7b00ff7d'"));
    return QByteArray::fromHex(digits.toLatin1());
}

// Identity field names a person types, and the reply keys they stand for.
std::string identityKey(const QString& word) {
    // Several words may lead to one key, as kx and firmware do. The word is lowered for the
    // lookup, so the entries here must be in lower case.
    static const std::map<QString, const char*> aliases = {
        {QStringLiteral("echo"), "ECHO"},
        {QStringLiteral("name"), "NAME"},
        {QStringLiteral("model"), "MODEL"},
        {QStringLiteral("kx"), "KX_VERSION"},
        {QStringLiteral("firmware"), "KX_VERSION"},
        {QStringLiteral("version"), "VERSION"},
        {QStringLiteral("sn"), "SN"},
        {QStringLiteral("serial"), "SN"},
        {QStringLiteral("lock"), "CTRL_LOCKED"},
        {QStringLiteral("locked"), "CTRL_LOCKED"},
        {QStringLiteral("doppler"), "DOPPLER"},
        {QStringLiteral("sta"), "STA_CONNECTED"},
        {QStringLiteral("staip"), "STA_IP"},
        {QStringLiteral("eth"), "ETH_LINK"},
        {QStringLiteral("ethip"), "ETH_IP"},
        {QStringLiteral("apip"), "AP_IP"},
        {QStringLiteral("mac"), "MAC"},
        {QStringLiteral("shots"), "TOTAL_SHOTS"}};
    auto it = aliases.find(word.toLower());
    if (it != aliases.end())
        return it->second;
    // Tested on the word as typed: TOTAL_SHOTS passes through as it is, while total_shots is
    // neither an alias nor upper case and is refused.
    static const QRegularExpression upper(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (upper.match(word).hasMatch())
        return utf8(word);
    fail(QStringLiteral(
             "identity: unknown field '%1' (fields: name model kx version sn lock doppler sta "
             "staip eth ethip apip mac shots echo marker markerkey, or an upper-case reply key)")
             .arg(word));
}

// Three forms: no words show the identity, "reset" alone restores it, and anything else is a list
// of changes. "identity reset name=A" belongs to the third form and fails at "reset", which has no
// "=".
void parseIdentity(const QStringList& args, ControlAction& a) {
    if (args.isEmpty()) {
        a.verb = Verb::ShowIdentity;
        return;
    }
    if (args.size() == 1 && args[0].toLower() == QLatin1String("reset")) {
        a.verb = Verb::ResetIdentity;
        return;
    }
    a.verb = Verb::Identity;
    for (const QString& word : args) {
        Pair p = splitPair(word);
        if (!p.value)
            fail(QStringLiteral("identity: expected FIELD=VALUE, got '%1'").arg(word));
        const QString field = p.key.toLower();
        // marker and markerkey are handled before identityKey(), which does not know them and
        // would fail. Their text is taken as typed, without being read as JSON, and may share a
        // line with ordinary fields.
        if (field == QLatin1String("marker")) {
            // "none" leaves the marker out; anything else is its exact text.
            a.markerValue = *p.value;
            continue;
        }
        if (field == QLatin1String("markerkey")) {
            if (p.value->isEmpty())
                fail(QStringLiteral("identity: markerkey needs a key"));
            a.text = *p.value;
            continue;
        }
        const std::string key = identityKey(p.key);
        if (*p.value == QLatin1String("none")) {
            // An empty optional asks for the key to be removed. It is kept apart from an empty
            // value, which is refused below.
            a.identityChanges.emplace_back(key, std::nullopt);
        } else {
            if (p.value->isEmpty())
                fail(QStringLiteral("identity: %1= needs a value (none removes it)").arg(p.key));
            a.identityChanges.emplace_back(key, jsonValueOrString(utf8(*p.value)));
        }
    }
}

// "network direct | range [STA_IP] | lan [ETH_IP]": the identity's network fields as a target
// reached that way reports them.
void parseNetwork(const QStringList& args, ControlAction& a) {
    // One text for every way the arguments can be wrong, since the whole grammar fits on a line.
    const QString usage = QStringLiteral("network needs: direct | range [STA_IP] | lan [ETH_IP]");
    if (args.isEmpty() || args.size() > 2)
        fail(usage);
    const QString mode = args[0].toLower();
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    // "direct" takes no address, and a second word after another mode must look like one: four
    // groups of one to three digits. "network lan eth0" therefore fails here.
    if (args.size() == 2 && (mode == QLatin1String("direct") || !dotted.match(args[1]).hasMatch()))
        fail(usage);
    const auto address = [&](const char* fallback) {
        return Json(args.size() == 2 ? utf8(args[1]) : std::string(fallback));
    };
    // These are the values for "direct"; the branches below change just the pair that belongs to
    // their mode.
    Json staConnected = 0, staIp = "0.0.0.0", ethLink = 0, ethIp = "0.0.0.0";
    if (mode == QLatin1String("range")) {
        staConnected = 1;
        staIp = address(kDefaultRangeAddress);
    } else if (mode == QLatin1String("lan")) {
        ethLink = 1;
        ethIp = address(kDefaultWiredAddress);
    } else if (mode != QLatin1String("direct")) {
        fail(usage);
    }
    a.verb = Verb::Identity;
    // The four fields are set together, so nothing of an earlier mode stays behind: "network lan"
    // after "network range" also puts STA_CONNECTED back to 0. The result is an ordinary identity
    // change, so no separate verb is needed to carry it out.
    a.identityChanges = {{"STA_CONNECTED", staConnected},
                         {"STA_IP", staIp},
                         {"ETH_LINK", ethLink},
                         {"ETH_IP", ethIp}};
}

// Gets the uncut rest of the line because "value TEXT" may hold runs of blanks, quotes or lone
// brackets that splitWords() would alter or refuse. The word list made here serves to tell the
// forms apart.
void parseMarker(const QString& rest, ControlAction& a) {
    const QString usage = QStringLiteral(
        "marker needs: absent | wrong | computed | value TEXT | key KEY | challenge KEY");
    const QStringList args =
        rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (args.isEmpty())
        fail(usage);
    const QString what = args[0].toLower();
    // Holds for the mode forms; the key and challenge forms replace it below.
    a.verb = Verb::SetMarker;
    if (what == QLatin1String("absent") && args.size() == 1) {
        a.markerMode = MarkerMode::Absent;
    } else if (what == QLatin1String("wrong") && args.size() == 1) {
        a.markerMode = MarkerMode::Wrong;
    } else if (what == QLatin1String("computed") && args.size() == 1) {
        a.markerMode = MarkerMode::Computed;
    } else if (what == QLatin1String("value")) {
        // The marker's exact text: everything after the word, whatever it holds.
        const QString text = rest.mid(args[0].size()).trimmed();
        // Leaving the marker out has its own word, absent, so "value" with nothing after it is
        // taken as a mistake.
        if (text.isEmpty())
            fail(QStringLiteral("marker value needs the marker's text"));
        a.markerMode = MarkerMode::Value;
        a.markerValue = text;
    } else if ((what == QLatin1String("key") || what == QLatin1String("challenge")) &&
               args.size() == 2) {
        a.verb = what == QLatin1String("key") ? Verb::MarkerKey : Verb::ChallengeKey;
        // "none" turns into an empty text. The challenge form passes that on, while the key form
        // refuses it in the next step.
        a.text = args[1] == QLatin1String("none") ? QString() : args[1];
        if (a.verb == Verb::MarkerKey && a.text.isEmpty())
            fail(QStringLiteral("marker key needs a key"));
    } else {
        fail(usage);
    }
}

// "off" leaves number and offsets untouched, "every N" sets number, and a list of positions fills
// offsets. Whoever carries out the action tells the three apart by these fields.
void parseSplit(const QStringList& args, ControlAction& a) {
    a.verb = Verb::Split;
    const QString usage = QStringLiteral("split needs: off | every N | OFFSET [OFFSET...]");
    if (args.isEmpty())
        fail(usage);
    if (args[0].toLower() == QLatin1String("off")) {
        if (args.size() != 1)
            fail(usage);
        return;
    }
    if (args[0].toLower() == QLatin1String("every")) {
        if (args.size() != 2)
            fail(usage);
        a.number =
            parseCount(args[1], QStringLiteral("split every"), CommandFramer::kMaxCommandBytes);
        // parseCount() lets 0 through, but a piece of 0 bytes would never get to the end of a
        // write.
        if (a.number == 0)
            fail(QStringLiteral("split every needs a piece size of 1 or more"));
        return;
    }
    // Starting at 0 makes the first offset at least 1, and each later one must be larger than the
    // one before: "10 20" is accepted, "0 10", "10 10" and "20 10" are not. Every piece between
    // two cuts thus holds at least one byte.
    int last = 0;
    for (const QString& w : args) {
        const int at =
            parseCount(w, QStringLiteral("split offset"), CommandFramer::kMaxCommandBytes);
        if (at <= last)
            fail(QStringLiteral("split offsets must rise and be above 0, got '%1'").arg(w));
        a.offsets << at;
        last = at;
    }
}

// The time is optional in both forms; without it number keeps its initial value. KEY is kept in
// the case typed.
void parseWait(const QStringList& args, ControlAction& a) {
    const QString usage = QStringLiteral("wait needs: connect [MS] | command KEY [MS]");
    // One hour: 3600000 is accepted and 3600001 is not.
    constexpr int kMaxWaitMs = 3600 * 1000;
    if (args.isEmpty())
        fail(usage);
    const QString what = args[0].toLower();
    if (what == QLatin1String("connect") && args.size() <= 2) {
        a.verb = Verb::WaitConnect;
        if (args.size() == 2)
            a.number = parseCount(args[1], QStringLiteral("wait time"), kMaxWaitMs);
    } else if (what == QLatin1String("command") && (args.size() == 2 || args.size() == 3)) {
        a.verb = Verb::WaitCommand;
        a.text = args[1];
        if (args.size() == 3)
            a.number = parseCount(args[2], QStringLiteral("wait time"), kMaxWaitMs);
    } else {
        fail(usage);
    }
}

// Without words it asks for the state. Otherwise it picks one fault for the firmware receiver, or
// a reset of it.
void parseOta(const QStringList& args, ControlAction& a) {
    using Fault = FirmwareReceiver::Fault;
    const QString usage = QStringLiteral(
        "ota needs: ok | silent | fail-start | fail-end | fail-chunk N | silent-chunk N | "
        "wrong-ack N | reset");
    if (args.isEmpty()) {
        a.verb = Verb::OtaStatus;
        return;
    }
    const QString what = args[0].toLower();
    a.verb = Verb::Ota;
    // The two tables also settle the number of words: names in this one stand alone, names in the
    // next need a chunk number. "silent 3" and "fail-chunk" alone both end in the usage text.
    static const std::map<QString, Fault> plain = {{QStringLiteral("ok"), Fault::None},
                                                   {QStringLiteral("silent"), Fault::Silent},
                                                   {QStringLiteral("fail-start"), Fault::FailStart},
                                                   {QStringLiteral("fail-end"), Fault::FailEnd}};
    static const std::map<QString, Fault> perChunk = {
        {QStringLiteral("fail-chunk"), Fault::FailChunk},
        {QStringLiteral("silent-chunk"), Fault::SilentChunk},
        {QStringLiteral("wrong-ack"), Fault::WrongAck}};
    if (what == QLatin1String("reset") && args.size() == 1) {
        a.verb = Verb::OtaReset;
    } else if (auto it = plain.find(what); it != plain.end() && args.size() == 1) {
        a.fault = it->second;
    } else if (auto it2 = perChunk.find(what); it2 != perChunk.end() && args.size() == 2) {
        a.fault = it2->second;
        a.number = parseCount(args[1], QStringLiteral("chunk number"), 1 << 20);
        // The upper limit is 1048576. 0 passes parseCount() but names no chunk, so it needs its
        // own check.
        if (a.number == 0)
            fail(QStringLiteral("chunks are numbered from 1"));
    } else {
        fail(usage);
    }
}

// range25 [on | off | scale F | shot X Y]; nothing: the range's state.
void parseRange25(const QString& rest, ControlAction& a) {
    // The subcommand travels in text and its numbers in values: "scale 0.5" gives "scale" and
    // {0.5}, "shot 1 2" gives "shot" and {1, 2}. An accepted form returns at once, so whatever
    // reaches the end is a usage error.
    a.verb = Verb::Range25;
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString usage = QStringLiteral("range25 needs on, off, scale F or shot X Y");
    auto number = [&](const QString& word) {
        bool ok = false;
        const double v = word.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("range25: '%1' is not a number").arg(word));
        return v;
    };
    if (args.isEmpty()) {
        a.text = QStringLiteral("status");
        return;
    }
    const QString sub = args[0].toLower();
    a.text = sub;
    if ((sub == QLatin1String("on") || sub == QLatin1String("off")) && args.size() == 1)
        return;
    if (sub == QLatin1String("scale") && args.size() == 2) {
        a.values = {number(args[1])};
        return;
    }
    if (sub == QLatin1String("shot") && args.size() == 3) {
        a.values = {number(args[1]), number(args[2])};
        return;
    }
    fail(usage);
}

// Works on the uncut rest for the same reason as parseMarker(): a reply may hold any text. In the
// FIELD=VALUE form words are cut at blanks, so a value there cannot contain one.
void parseDiscovery(const QString& rest, ControlAction& a) {
    const QString usage = QStringLiteral(
        "discovery needs: on [PORT] | off | silent on|off | reply TEXT | reply default | "
        "FIELD=VALUE...");
    const QStringList args =
        rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (args.isEmpty()) {
        a.verb = Verb::DiscoveryShow;
        return;
    }
    const QString what = args[0].toLower();
    // Without a port, number keeps its initial value. With one, 0 to 65535 is accepted.
    if (what == QLatin1String("on") && args.size() <= 2) {
        a.verb = Verb::DiscoveryListen;
        a.on = true;
        if (args.size() == 2)
            a.number = parseCount(args[1], QStringLiteral("discovery port"), 65535);
    } else if (what == QLatin1String("off") && args.size() == 1) {
        // Shares its verb with "on"; the difference is that on is not set here.
        a.verb = Verb::DiscoveryListen;
    } else if (what == QLatin1String("silent")) {
        a.verb = Verb::DiscoverySilent;
        a.on = parseOnOff(args.mid(1), QStringLiteral("discovery silent"));
    } else if (what == QLatin1String("reply")) {
        // The reply line exactly as typed after the word.
        const QString text = rest.mid(args[0].size()).trimmed();
        if (text.isEmpty())
            fail(QStringLiteral("discovery reply needs the reply text, or default"));
        a.verb = Verb::DiscoveryReply;
        // For "default" replyText stays unset, which tells it apart from a typed reply. The
        // comparison is exact, so "Default" is a reply text.
        if (text != QLatin1String("default"))
            a.replyText = text;
    } else if (args[0].contains(QLatin1Char('='))) {
        // The first word's "=" selects this form, and the loop then holds every word to it:
        // "name=A sta" fails at "sta". Field names may be typed in either case, values keep
        // theirs.
        a.verb = Verb::DiscoveryFields;
        for (const QString& word : args) {
            Pair p = splitPair(word);
            if (!p.value)
                fail(QStringLiteral("discovery: expected FIELD=VALUE, got '%1'").arg(word));
            auto field = DiscoveryResponder::fieldFromName(p.key.toLower());
            if (!field) {
                fail(QStringLiteral("discovery: unknown field '%1' (fields: name sta eth port "
                                    "version shots wifi lan)")
                         .arg(p.key));
            }
            // "none" becomes an empty optional, which the help text describes as going back to the
            // field's own value.
            a.discoveryFields.emplace_back(
                *field, *p.value == QLatin1String("none") ? std::nullopt : std::optional(*p.value));
        }
    } else {
        fail(usage);
    }
}

// Keeps a stray word from being ignored, so that "flush now" is an error and not a flush.
void noArgs(const QStringList& args, const QString& verb) {
    if (!args.isEmpty())
        fail(QStringLiteral("%1 takes no arguments").arg(verb));
}

// The order of the steps matters: @N comes off first so that the verb stands in front, verbs that
// want their text untouched are dealt with next, and only then is the rest cut into words, which
// can itself fail.
ControlAction parseAction(const QString& line) {
    ControlAction a;
    QString text = line.trimmed();
    // "@2 shot 1 1" sets connection 2 and leaves "shot 1 1" to be parsed like any other line. "@",
    // "@0" and "@x" are refused, and so is "@2" with nothing after it.
    if (text.startsWith(QLatin1Char('@'))) {
        const int space = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString tag = space < 0 ? text : text.left(space);
        bool ok = false;
        const int id = tag.mid(1).toInt(&ok);
        if (!ok || id <= 0)
            fail(QStringLiteral("bad connection '%1' (use @1, @2, ...)").arg(tag));
        a.connection = id;
        text = space < 0 ? QString() : text.mid(space).trimmed();
        if (text.isEmpty())
            fail(QStringLiteral("%1 needs a command after it").arg(tag));
    }
    const int space = text.indexOf(QRegularExpression(QStringLiteral("\\s")));
    // The verb is lowered but the rest keeps its case, since JSON keys and values depend on it.
    const QString verb = (space < 0 ? text : text.left(space)).toLower();
    const QString rest = space < 0 ? QString() : text.mid(space + 1).trimmed();
    a.label = verb;

    // Verbs whose argument is the rest of the line as it stands.
    if (verb == QLatin1String("raw")) {
        // Only the one blank after the verb is dropped: the text goes out exactly as typed.
        const QString raw = space < 0 ? QString() : text.mid(space + 1);
        // Built from text and not from rest, which has lost its leading blanks: with two blanks
        // after the verb, one of them is sent.
        if (raw.isEmpty())
            fail(QStringLiteral("raw needs the text to send"));
        a.verb = Verb::Send;
        a.message = raw.toUtf8();
        return a;
    }
    if (verb == QLatin1String("hex")) {
        a.verb = Verb::Send;
        a.message = hexBytes(rest);
        return a;
    }
    if (verb == QLatin1String("name")) {
        // Without a text there is no message to build, because the parser does not know the
        // target's present name; SendName leaves that to whoever carries out the action.
        if (rest.isEmpty()) {
            a.verb = Verb::SendName;
        } else {
            a.verb = Verb::Send;
            a.message = WireObject().addRaw("NAME", restValue(rest, verb)).bytes();
        }
        return a;
    }
    if (verb == QLatin1String("version") || verb == QLatin1String("status")) {
        a.verb = Verb::Send;
        // One branch serves both verbs, which differ only in the key.
        a.message = WireObject()
                        .addRaw(verb == QLatin1String("version") ? "VERSION" : "STATUS",
                                restValue(rest, verb))
                        .bytes();
        return a;
    }

    // marker, discovery and range25 take rest directly and must stay above the splitWords() call,
    // which would turn a lone quote or bracket in a marker or a reply into an error.
    if (verb == QLatin1String("marker")) {
        parseMarker(rest, a);
        return a;
    }
    if (verb == QLatin1String("discovery")) {
        parseDiscovery(rest, a);
        return a;
    }
    if (verb == QLatin1String("range25")) {
        parseRange25(rest, a);
        return a;
    }

    QString error;
    // From here on arguments are words, with JSON objects, arrays and quoted strings kept in one
    // piece.
    auto words = splitWords(rest, &error);
    if (!words)
        fail(error);
    // A reference into words, which lives until the function returns.
    const QStringList& args = *words;

    if (verb == QLatin1String("shot")) {
        a.verb = Verb::Send;
        a.message = shotMessage(args);
    } else if (verb == QLatin1String("legacy")) {
        a.verb = Verb::Send;
        a.message = legacyMessage(args);
    } else if (verb == QLatin1String("shot25")) {
        a.verb = Verb::Send;
        a.message = shot25Message(args);
    } else if (verb == QLatin1String("state25")) {
        if (args.isEmpty())
            fail(QStringLiteral("state25 needs a state, as in 'state25 GREEN C=150 SERIES=1'"));
        a.verb = Verb::Send;
        // STATE is put in before pairsMessage() adds the rest, so it comes first in the message.
        // Reading starts at word 1 because word 0 is the state itself.
        a.message = pairsMessage(
            args, 1, std::move(WireObject().addRaw("STATE", jsonValueTextOrString(utf8(args[0])))),
            verb);
    } else if (verb == QLatin1String("relay")) {
        a.verb = Verb::Send;
        a.message = relayMessage(args);
    } else if (verb == QLatin1String("training") && !args.isEmpty() &&
               args[0] == QLatin1String("auto")) {
        // This branch must stand before the general training one, which would refuse "auto" as an
        // unknown key. ok stays false unless there are exactly two words, so "training auto" alone
        // and "training auto 5 6" fail the same check as a bad number.
        bool ok = false;
        const int ms = args.size() == 2 ? args[1].toInt(&ok) : 0;
        if (!ok || ms < 0)
            fail(QStringLiteral("training auto needs a period in ms (0: off), as in 'training auto 5000'"));
        a.verb = Verb::TrainingAuto;
        a.number = ms;
    } else if (verb == QLatin1String("training")) {
        if (args.isEmpty() || args.size() > 2)
            fail(QStringLiteral("training needs KEY [VALUE], as in 'training TABATA_OFF 1'"));
        // Keys are limited to the known ones so that a typing slip is reported; send can be used
        // for others. The value is 1 when left out.
        if (!isTrainingKey(utf8(args[0]))) {
            fail(QStringLiteral(
                     "training: unknown key '%1' (keys: TABATA_OFF TABATA_ON STAMINA_HOLDING "
                     "STAMINA_BLINK TABATA_WARN TABATA_STARTING)")
                     .arg(args[0]));
        }
        a.verb = Verb::Send;
        a.message = WireObject()
                        .addRaw(utf8(args[0]),
                                args.size() == 2 ? jsonValueTextOrString(utf8(args[1])) : "1")
                        .bytes();
    } else if (verb == QLatin1String("keepalive")) {
        noArgs(args, verb);
        a.verb = Verb::Send;
        a.message = WireObject().addText("ACK", "KEEP_ALIVE").bytes();
    } else if (verb == QLatin1String("send")) {
        if (args.isEmpty())
            fail(QStringLiteral("send needs KEY=VALUE pairs or one JSON object"));
        a.verb = Verb::Send;
        // A single word that starts with "{" is parsed and written out again, so its spacing may
        // differ from what was typed; raw avoids that. A lone KEY=VALUE word does not start with a
        // brace and takes the other path.
        if (args.size() == 1 && args[0].startsWith(QLatin1Char('{'))) {
            auto parsed = json::tryParse(utf8(args[0]));
            if (!parsed || !parsed->is_object())
                fail(QStringLiteral("send: not a JSON object: %1").arg(args[0]));
            a.message = QByteArray::fromStdString(json::dump(*parsed));
        } else {
            a.message = pairsMessage(args, 0, WireObject(), verb);
        }
    } else if (verb == QLatin1String("echo")) {
        noArgs(args, verb);
        // No bytes are built here: the identity can still change before the action is carried out.
        a.verb = Verb::SendIdentity;
    } else if (verb == QLatin1String("identity")) {
        parseIdentity(args, a);
    } else if (verb == QLatin1String("network")) {
        parseNetwork(args, a);
    } else if (verb == QLatin1String("join")) {
        a.verb = Verb::Join;
        a.on = parseOnOff(args, verb);
    } else if (verb == QLatin1String("flush")) {
        noArgs(args, verb);
        a.verb = Verb::Flush;
    } else if (verb == QLatin1String("split")) {
        parseSplit(args, a);
    } else if (verb == QLatin1String("gap")) {
        if (args.size() != 1)
            fail(QStringLiteral("gap needs the pause between writes in ms, or manual"));
        a.verb = Verb::Gap;
        // manual sets on and leaves number alone; a pause sets number, at most 10000 ms. The two
        // are told apart by on.
        if (args[0].toLower() == QLatin1String("manual"))
            a.on = true;
        else
            a.number = parseCount(args[0], verb, 10000);
    } else if (verb == QLatin1String("step")) {
        noArgs(args, verb);
        a.verb = Verb::Step;
    } else if (verb == QLatin1String("silent")) {
        a.verb = Verb::Silent;
        a.on = parseOnOff(args, verb);
    } else if (verb == QLatin1String("answer")) {
        if (args.size() != 2)
            fail(QStringLiteral("answer needs: echo|name|relay|acks on|off"));
        // The kind is checked before on or off, so a line with both wrong reports the kind first.
        auto which = answerFromName(args[0].toLower());
        if (!which)
            fail(QStringLiteral("answer: unknown kind '%1' (kinds: echo name relay acks)")
                     .arg(args[0]));
        a.verb = Verb::SetAnswer;
        a.answer = *which;
        a.on = parseOnOff(args.mid(1), verb);
    } else if (verb == QLatin1String("close")) {
        noArgs(args, verb);
        a.verb = Verb::Close;
    } else if (verb == QLatin1String("abort")) {
        noArgs(args, verb);
        a.verb = Verb::Abort;
    } else if (verb == QLatin1String("accept")) {
        a.verb = Verb::Accept;
        a.on = parseOnOff(args, verb);
    } else if (verb == QLatin1String("connections")) {
        noArgs(args, verb);
        a.verb = Verb::Connections;
    } else if (verb == QLatin1String("commands")) {
        if (args.size() > 1)
            fail(QStringLiteral("commands takes at most one count"));
        a.verb = Verb::Commands;
        // Shows 20 entries unless told otherwise. The limit is the number of commands the emulator
        // records, since asking for more could not bring more.
        a.number =
            args.isEmpty() ? 20 : parseCount(args[0], verb, TargetEmulator::kMaxRecordedCommands);
    } else if (verb == QLatin1String("clear")) {
        noArgs(args, verb);
        a.verb = Verb::Clear;
    } else if (verb == QLatin1String("sleep")) {
        if (args.size() != 1)
            fail(QStringLiteral("sleep needs a time in ms"));
        a.verb = Verb::Sleep;
        // Limited to one hour, as the wait times are.
        a.number = parseCount(args[0], verb, 3600 * 1000);
    } else if (verb == QLatin1String("wait")) {
        parseWait(args, a);
    } else if (verb == QLatin1String("watch")) {
        a.verb = Verb::Watch;
        a.on = parseOnOff(args, verb);
    } else if (verb == QLatin1String("ota")) {
        parseOta(args, a);
    } else if (verb == QLatin1String("calibration")) {
        a.verb = Verb::Calibration;
        if (!args.isEmpty()) {
            bool ok = false;
            const double value = args.size() == 2 ? args[1].toDouble(&ok) : 0;
            // The word count is tested first, which keeps args[0] and args[1] from being read when
            // they do not exist. A value must be "model" or a finite number, so "default 60.5"
            // passes and "default nan" does not.
            if (args.size() != 2 || args[0] != QLatin1String("default") ||
                (args[1] != QLatin1String("model") && (!ok || !std::isfinite(value))))
                fail(QStringLiteral("calibration takes nothing, or 'default N|model'"));
            // Kept as text so that "model" and a number travel in the same field. Plain
            // "calibration" leaves it empty.
            a.text = args[1];
        }
    } else if (verb == QLatin1String("controller")) {
        a.verb = Verb::Controller;
        if (args.size() > 1 || (args.size() == 1 && args[0] != QLatin1String("reset")))
            fail(QStringLiteral("controller takes nothing, or 'reset'"));
        if (!args.isEmpty())
            a.text = args[0];
    } else if (verb == QLatin1String("help")) {
        // Words after help are ignored, so "help shot" shows the same text as "help".
        a.verb = Verb::Help;
    } else if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
        noArgs(args, verb);
        a.verb = Verb::Quit;
    } else {
        fail(QStringLiteral("unknown command '%1' (try help)").arg(verb));
    }
    return a;
}

}  // namespace

// Cuts at blanks outside strings and brackets. The line a=1 data={"k": [1, 2]} gives two words,
// a=1 and the whole data part with its blanks. Quotes stay in the word, since the JSON parser
// needs them. An empty line gives an empty list, not an error.
std::optional<QStringList> splitWords(const QString& line, QString* error) {
    QStringList words;
    QString current;
    bool inWord = false, inString = false, escaped = false;
    int depth = 0;
    for (QChar c : line) {
        // Strings come first, so blanks and brackets inside them neither end a word nor change the
        // depth. A quote after a backslash does not close the string.
        if (inString) {
            current += c;
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        // Repeated blanks add no empty words, because inWord is false after the first one.
        if (c.isSpace() && depth == 0) {
            if (inWord)
                words << current;
            current.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        current += c;
        if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // A closing bracket with none open, as in "a}", fails at once; waiting for the end
            // would let "}{" balance out to 0.
            if (--depth < 0) {
                if (error)
                    *error = QStringLiteral("unbalanced brackets in '%1'").arg(current);
                return std::nullopt;
            }
        }
    }
    // Tested before the depth: in {"a the string and the brace are both open, and the open quote
    // is the cause worth naming.
    if (inString) {
        if (error)
            *error = QStringLiteral("unterminated string in '%1'").arg(current);
        return std::nullopt;
    }
    if (depth != 0) {
        if (error)
            *error = QStringLiteral("unbalanced brackets in '%1'").arg(current);
        return std::nullopt;
    }
    // The last word has no blank behind it to push it into the list.
    if (inWord)
        words << current;
    return words;
}

// A line ends in one of three ways: blank, an action or an error text. The text is trimmed first,
// so an indented "#" line also counts as a comment.
ParsedLine parseControlLine(const QString& line) {
    ParsedLine out;
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) {
        out.blank = true;
        return out;
    }
    try {
        out.action = parseAction(text);
    } catch (const LineError& e) {
        // LineError does not derive from std::exception and needs its own handler. The second
        // handler turns exceptions from library calls into an error of the line as well, so one
        // bad line does not end the program.
        out.error = e.message;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

// Parses each line and throws the action away, so a script can be checked before any of it runs.
// It collects the errors of the whole script and does not stop at the first; the third line of
// run.txt is reported as "run.txt:3: ...". An empty list means each line parsed.
QStringList validateScript(const QStringList& lines, const QString& source) {
    QStringList errors;
    for (int i = 0; i < lines.size(); ++i) {
        ParsedLine p = parseControlLine(lines[i]);
        if (!p.ok())
            errors << QStringLiteral("%1:%2: %3").arg(source).arg(i + 1).arg(p.error);
    }
    return errors;
}

// Plain text with no link to parseAction(), so a verb or option changed there has to be changed
// here by hand. Each list entry is one printed line; neighbouring literals without a comma between
// them join into one entry.
QStringList controlHelp() {
    return {
        QStringLiteral("Messages (to every connection, or to one with @N in front):"),
        QStringLiteral(
            "  shot X Y [score=N] [decimal=D] [inner=true|false] [miss=N] [error] [KEY=VALUE...]"),
        QStringLiteral(
            "  legacy X Y [miss=N] [error] [index=N] [type=sighter]     {\"shot\":{...}}"),
        QStringLiteral("  shot25 X Y [S=N] [T=V] [time=V] [shot]                   25 m shot (S 1 "
                       "and T 0 unless given; none leaves out)"),
        QStringLiteral("  state25 STATE [C=N] [SERIES=N] [SHOTS=N] [SIGHTING=B] [STAGE=TEXT]"),
        QStringLiteral("  relay TYPE [lane=N] [msgId=V] [timestamp=MS] [data={...}] [KEY=VALUE...] "
                       " (KEY=VALUE go into data)"),
        QStringLiteral("  controller [reset]       the range controller's session (its STATE_RESPONSE) "
                       "and the messages awaiting DISPLAY_ACK"),
        QStringLiteral("  training KEY [VALUE]     TABATA_OFF TABATA_ON STAMINA_HOLDING "
                       "STAMINA_BLINK TABATA_WARN TABATA_STARTING"),
        QStringLiteral("  training auto MS         TABATA_OFF every MS while a stamina drill is on (0: off)"),
        QStringLiteral("  echo | name [TEXT] | version TEXT | status TEXT | keepalive"),
        QStringLiteral("  send KEY=VALUE... | send {JSON} | raw TEXT | hex HEXBYTES"),
        QStringLiteral("Target:"),
        QStringLiteral("  identity [FIELD=VALUE...] | identity reset   fields: name model kx "
                       "version sn lock doppler echo"),
        QStringLiteral("                                               sta staip eth ethip apip "
                       "mac shots"),
        QStringLiteral("                                               marker markerkey, or an "
                       "upper-case key; none removes"),
        QStringLiteral("  network direct | range [STA_IP] | lan [ETH_IP]   the network fields of "
                       "the identity"),
        QStringLiteral("  marker absent | wrong | computed | value TEXT | key KEY | challenge KEY"),
        QStringLiteral("  silent on|off            answer nothing at all"),
        QStringLiteral("  answer echo|name|relay|acks on|off"),
        QStringLiteral("Delivery:"),
        QStringLiteral("  join on|off | flush      hold messages and write them together"),
        QStringLiteral("  split off | every N | OFFSET...   cut each write at these byte offsets"),
        QStringLiteral(
            "  gap MS | gap manual      pause between two writes (default 5 ms), or wait for step"),
        QStringLiteral("  step                     make the next waiting write (gap manual)"),
        QStringLiteral(
            "  close | abort            end connections (after queued writes / at once)"),
        QStringLiteral("  accept on|off            accept or refuse new connections"),
        QStringLiteral("  calibration [default N|model]   the kept offsets, angle, DOPPLER and "
                       "recorded commands (default: the DOPPLER {\"INIT\":1} restores)"),
        QStringLiteral("Firmware update and discovery:"),
        QStringLiteral("  ota [ok | silent | fail-start | fail-end | fail-chunk N | silent-chunk N "
                       "| wrong-ack N | reset]"),
        QStringLiteral(
            "  discovery [on [PORT] | off | silent on|off | reply TEXT | reply default]"),
        QStringLiteral("  discovery name=.. sta=.. eth=.. port=.. version=.. shots=.. wifi=.. "
                       "lan=..   (none: own value)"),
        QStringLiteral("25 m range (times series itself when on):"),
        QStringLiteral("  range25 [on | off | scale F | shot X Y]   F: share of a real second"),
        QStringLiteral("Looking:"),
        QStringLiteral("  connections | commands [N] | clear | watch on|off | help | quit"),
        QStringLiteral("Scripts:"),
        QStringLiteral("  sleep MS | wait connect [MS] | wait command KEY [MS]"),
        QStringLiteral("Values are JSON (1, 1.0, true, \"text\", {...}); a bare word is text."),
    };
}

}  // namespace korvex::emulator
