// The settings file: "key|value" lines that keep AppSettings between runs, one for each
// key of the table (SettingsTable.h): the nine that are always written, and those written
// only when they differ from their first-run value.

#include "core/DecimalNumber.h"
#include "core/FileAccess.h"
#include "core/SettingsTable.h"
#include "core/modSearch.h"
#include "platform/Twips.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

namespace modSearch {

namespace {

// Where the strip stands on the first run (and after a reset of its place): four fifths of
// the room it leaves on the screen to its left, one fifth to its right.
qint32 DefaultLeftPos() {
    if (!IsMainWindowInstalled())
        return 0;
    // The width first: on the first run this is the main window's first use, which loads it.
    const double width = MainWindow().OuterWidthTwips();
    const double screen = MainWindow().ScreenWidthTwips();
    return twips::RoundClamped((screen - width) * 4.0 / 5.0);
}

QString FirstEngineName() {
    return Engines.isEmpty() ? QString() : Engines.first().Name;
}

// Whether a value reads as a boolean, and which; for ConvertBoolean and the loader, which
// hands it a view of the line rather than a copy of the value.
std::optional<bool> BooleanValue(QStringView value) {
    QStringView word = value;
    while (!word.isEmpty() &&
           (word.front() == QLatin1Char(' ') || word.front() == QLatin1Char('\t')))
        word = word.sliced(1);
    while (!word.isEmpty() && (word.back() == QLatin1Char(' ') || word.back() == QLatin1Char('\t')))
        word.chop(1);
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const auto number = decimal::Parse(value.toString());
    if (!number)
        return std::nullopt;
    return !number->digits.isEmpty();
}

// Applies one value to its field; a value that does not convert leaves the field as it was.
void Apply(Settings& settings, const settings::Field& field, QStringView value) {
    if (auto integer = std::get_if<qint32 Settings::*>(&field)) {
        if (const auto converted = ConvertInteger(value.toString()))
            settings.*(*integer) = *converted;
    } else if (auto boolean = std::get_if<bool Settings::*>(&field)) {
        if (const auto converted = BooleanValue(value))
            settings.*(*boolean) = *converted;
    } else {
        settings.*std::get<QString Settings::*>(field) = value.toString();
    }
}

settings::Value ValueOf(const Settings& settings, const settings::Field& field) {
    return std::visit([&settings](auto member) { return settings::Value(settings.*member); },
                      field);
}

void Store(Settings& settings, const settings::Field& field, const settings::Value& value) {
    std::visit(
        [&settings, &value](auto member) {
            using Type = std::remove_reference_t<decltype(settings.*member)>;
            if (const Type* held = std::get_if<Type>(&value))
                settings.*member = *held;
        },
        field);
}

QString Text(const settings::Value& value) {
    if (auto integer = std::get_if<qint32>(&value))
        return QString::number(*integer);
    if (auto boolean = std::get_if<bool>(&value))
        return *boolean ? QStringLiteral("True") : QStringLiteral("False");
    return std::get<QString>(value);
}

} // namespace

namespace settings {

Table Keys() {
    using enum Written;
    // In the order a read tries the prefixes; place is the order of a save.
    static const std::array<Key, 11> keys = {{
        {"L|", &Settings::LeftPos, 2, Always, qint32(0), [] { return Value(DefaultLeftPos()); }},
        {"T|", &Settings::TopPos, 1, Always, qint32(0)},
        {"SM|", &Settings::StartMinimized, 3, Always, false},
        {"DB|", &Settings::UseDefaultBrowser, 4, Always, true},
        {"BP|", &Settings::BrowserPath, 8, Always, QString()},
        {"LD|", &Settings::RememberLastEngine, 6, Always, false},
        {"DE|", &Settings::DefaultEngine, 9, Always, QString(),
         [] { return Value(FirstEngineName()); }},
        {"AOT|", &Settings::AlwaysOnTop, 5, Always, true},
        {"DCM|", &Settings::DblClickMinimize, 7, Always, false},
        {"KH|", &Settings::KeepHistory, 10, UnlessFirstRunValue, true},
        {"SUG|", &Settings::ShowSuggestions, 11, UnlessFirstRunValue, false},
    }};
    return keys;
}

void ApplyLine(Settings& settings, const QString& line, Table keys) {
    for (const Key& key : keys) {
        const QLatin1String prefix(key.prefix); // a view: no copy per line and key
        if (line.startsWith(prefix, Qt::CaseSensitive)) {
            Apply(settings, key.field, QStringView(line).sliced(prefix.size()));
            return;
        }
    }
}

QStringList SavedLines(const Settings& settings, Table keys) {
    QList<const Key*> inPlace;
    inPlace.reserve(qsizetype(keys.size()));
    for (const Key& key : keys)
        inPlace.append(&key);
    std::stable_sort(inPlace.begin(), inPlace.end(),
                     [](const Key* a, const Key* b) { return a->place < b->place; });
    QStringList lines;
    lines.reserve(inPlace.size());
    for (const Key* key : inPlace) {
        const Value value = ValueOf(settings, key->field);
        Q_ASSERT(key->written == Written::Always || !key->workedOut);
        if (key->written == Written::UnlessFirstRunValue && value == key->firstRun)
            continue;
        lines.append(QLatin1String(key->prefix) + Text(value));
    }
    return lines;
}

void SetUnwrittenValues(Settings& settings, Table keys) {
    for (const Key& key : keys) {
        if (key.written == Written::UnlessFirstRunValue)
            Store(settings, key.field, key.firstRun);
    }
}

void SetFirstRunValues(Settings& settings, Table keys) {
    QList<Value> values;
    values.reserve(qsizetype(keys.size()));
    for (const Key& key : keys)
        values.append(key.workedOut ? key.workedOut() : key.firstRun);
    auto value = values.cbegin();
    for (const Key& key : keys)
        Store(settings, key.field, *value++);
}

} // namespace settings

std::optional<qint32> ConvertInteger(const QString& value) {
    const auto number = decimal::Parse(value);
    if (!number)
        return std::nullopt;
    return decimal::RoundToInt32(*number);
}

std::optional<bool> ConvertBoolean(const QString& value) {
    return BooleanValue(value);
}

qint64 files::MaxSettingsFileBytes() {
    return qint64(settings::Keys().size()) * MaxLineBytes;
}

void LoadSettings() {
    const QString path = SettingsFilePath();
    if (!files::Exists(path)) {
        // First run. The finished file is written in one step rather than created empty
        // first, so a crash in between cannot leave an empty settings file behind.
        settings::SetFirstRunValues(AppSettings, settings::Keys());
        SaveSettings();
        return;
    }
    QStringList lines;
    if (!files::Read(path, lines, files::MaxSettingsFileBytes())) {
        // The file stays as it is (its saves are refused in this run). At start memory
        // holds only the zero values, and the program runs on the first run's instead:
        // searches go to the default browser, not to an empty browser path. A later read
        // (the strip restored) leaves what memory holds, the user's changes included.
        if (AppSettings == Settings{})
            settings::SetFirstRunValues(AppSettings, settings::Keys());
        return;
    }
    // A file without the line of such a key (older, edited by hand, or saved while the key
    // held its first-run value) means that value.
    settings::SetUnwrittenValues(AppSettings, settings::Keys());
    for (const QString& line : lines)
        settings::ApplyLine(AppSettings, line, settings::Keys());
}

void SaveSettings() {
    files::Write(SettingsFilePath(), settings::SavedLines(AppSettings, settings::Keys()));
}

void ComputeDefaultPosition() {
    AppSettings.LeftPos = DefaultLeftPos();
    AppSettings.TopPos = 0;
}

void SavePosition() {
    if (IsMainWindowInstalled()) {
        AppSettings.LeftPos = twips::RoundClamped(MainWindow().LeftTwips());
        AppSettings.TopPos = twips::RoundClamped(MainWindow().TopTwips());
    }
    SaveSettings();
}

} // namespace modSearch
