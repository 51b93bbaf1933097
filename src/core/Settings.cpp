// The settings file: nine "key|value" lines that keep AppSettings between runs.

#include "DecimalNumber.h"
#include "FileAccess.h"
#include "modSearch.h"
#include "platform/Twips.h"

#include <array>
#include <cmath>
#include <limits>
#include <variant>

namespace modSearch {

namespace {

using Field = std::variant<qint32 Settings::*, bool Settings::*, QString Settings::*>;

struct SettingsLine {
    const char* prefix;
    Field field;
};

// Every settings line, in the order a read tests the prefixes; the first match applies.
const std::array<SettingsLine, 9> Lines = {{
    {"L|", &Settings::LeftPos},
    {"T|", &Settings::TopPos},
    {"SM|", &Settings::StartMinimized},
    {"DB|", &Settings::UseDefaultBrowser},
    {"BP|", &Settings::BrowserPath},
    {"LD|", &Settings::RememberLastEngine},
    {"DE|", &Settings::DefaultEngine},
    {"AOT|", &Settings::AlwaysOnTop},
    {"DCM|", &Settings::DblClickMinimize},
}};

// The order in which a save writes them (indices into Lines).
constexpr std::array<int, 9> WriteOrder = {1, 0, 2, 3, 7, 5, 8, 4, 6};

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
void Apply(const Field& field, QStringView value) {
    if (auto integer = std::get_if<qint32 Settings::*>(&field)) {
        if (const auto converted = ConvertInteger(value.toString()))
            AppSettings.*(*integer) = *converted;
    } else if (auto boolean = std::get_if<bool Settings::*>(&field)) {
        if (const auto converted = BooleanValue(value))
            AppSettings.*(*boolean) = *converted;
    } else {
        AppSettings.*std::get<QString Settings::*>(field) = value.toString();
    }
}

QString Written(const Field& field) {
    if (auto integer = std::get_if<qint32 Settings::*>(&field))
        return QString::number(AppSettings.*(*integer));
    if (auto boolean = std::get_if<bool Settings::*>(&field))
        return AppSettings.*(*boolean) ? QStringLiteral("True") : QStringLiteral("False");
    return AppSettings.*std::get<QString Settings::*>(field);
}

void ApplyLine(const QString& line) {
    for (const SettingsLine& entry : Lines) {
        const QLatin1String prefix(entry.prefix); // a view: no copy per line and key
        if (line.startsWith(prefix, Qt::CaseSensitive)) {
            Apply(entry.field, QStringView(line).sliced(prefix.size()));
            return;
        }
    }
}

} // namespace

std::optional<qint32> ConvertInteger(const QString& value) {
    const auto number = decimal::Parse(value);
    if (!number)
        return std::nullopt;
    return decimal::RoundToInt32(*number);
}

std::optional<bool> ConvertBoolean(const QString& value) {
    return BooleanValue(value);
}

void LoadSettings() {
    const QString path = SettingsFilePath();
    if (!files::Exists(path)) {
        // First run. The finished file is written in one step rather than created empty
        // first, so a crash in between cannot leave an empty settings file behind.
        ComputeDefaultPosition();
        AppSettings.StartMinimized = false;
        AppSettings.BrowserPath.clear();
        AppSettings.UseDefaultBrowser = true;
        AppSettings.RememberLastEngine = false;
        AppSettings.AlwaysOnTop = true;
        AppSettings.DefaultEngine = Engines.isEmpty() ? QString() : Engines.first().Name;
        AppSettings.DblClickMinimize = false;
        SaveSettings();
        return;
    }
    QStringList lines;
    // A save writes one line a setting, each at most a field long.
    if (!files::Read(path, lines, qint64(Lines.size()) * files::MaxLineBytes))
        return;
    for (const QString& line : lines)
        ApplyLine(line);
}

void SaveSettings() {
    QStringList lines;
    lines.reserve(WriteOrder.size());
    for (int index : WriteOrder) {
        const SettingsLine& entry = Lines[index];
        lines.append(QLatin1String(entry.prefix) + Written(entry.field));
    }
    files::Write(SettingsFilePath(), lines);
}

void ComputeDefaultPosition() {
    qint32 left = 0;
    if (HasMainWindow()) {
        // The width first: on the first run this is the main window's first use, which
        // loads it.
        const double width = MainWindow().OuterWidthTwips();
        const double screen = MainWindow().ScreenWidthTwips();
        left = twips::RoundToInt32((screen - width) * 4.0 / 5.0);
    }
    AppSettings.LeftPos = left;
    AppSettings.TopPos = 0;
}

void SavePosition() {
    if (HasMainWindow()) {
        AppSettings.LeftPos = twips::RoundToInt32(MainWindow().LeftTwips());
        AppSettings.TopPos = twips::RoundToInt32(MainWindow().TopTwips());
    }
    SaveSettings();
}

} // namespace modSearch
