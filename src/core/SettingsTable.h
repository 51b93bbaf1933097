#pragma once

// The settings file's keys as one table: each row says which field of Settings a key
// keeps, its first-run value, its line in a saved file and whether that line is written
// while the field holds its first-run value. A new setting is one row here (and its field
// in Settings); the loader, the saver and the first run read everything else from the table.

#include "core/modSearch.h"

#include <QStringList>
#include <span>
#include <variant>

namespace modSearch::settings {

using Field = std::variant<qint32 Settings::*, bool Settings::*, QString Settings::*>;
using Value = std::variant<qint32, bool, QString>;

enum class Written {
    Always,
    // Left out while the field holds its first-run value: a key added after the first nine,
    // so that a first run still writes the nine lines that older copies expect.
    UnlessFirstRunValue,
};

struct Key {
    const char* prefix; // the key and its "|"
    Field field;
    int place; // the key's line in a saved file, from 1; lines left out close up
    Written written;
    Value firstRun;
    // The first-run value worked out at the first run instead (the strip's place, the
    // first engine). Only a key written Always may have one: a save never works it out.
    Value (*workedOut)() = nullptr;
};

using Table = std::span<const Key>;

// The program's keys, in the order a read tries their prefixes.
Table Keys();

// One line of a settings file into `settings`: the first key whose prefix starts the line
// (exact case) takes the rest of it. A line of no key, or a value that does not convert,
// changes nothing.
void ApplyLine(Settings& settings, const QString& line, Table keys);
// The lines a save writes for `settings`, in the order of their places.
QStringList SavedLines(const Settings& settings, Table keys);
// Every key written only when it differs from its first-run value gets that value: what a
// file without its line means. Called before an existing file's lines are read.
void SetUnwrittenValues(Settings& settings, Table keys);
// Every key's first-run value, worked out in the table's order before any is stored, so
// that what works one out (the strip's first load) still sees the settings as they were.
void SetFirstRunValues(Settings& settings, Table keys);

} // namespace modSearch::settings
