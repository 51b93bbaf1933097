// The engine list and the engine file: one "Name|UrlPrefix|UrlSuffix" line per engine.

#include "FileAccess.h"
#include "modSearch.h"

#include <QStringTokenizer>
#include <utility>

namespace modSearch {

namespace {

SearchEngine BuiltIn(const char* name, const char* host, const char* path, const char* suffix) {
    return {QString::fromLatin1(name),
            QStringLiteral("http://") + QLatin1String(host) + QLatin1String(path),
            QString::fromLatin1(suffix)};
}

bool IsIndex(qint16 index) {
    return index >= 0 && index < Engines.size();
}

} // namespace

bool IsUsableEngine(const SearchEngine& engine) {
    return !IsBlank(engine.Name) && !IsBlank(engine.UrlPrefix);
}

void SetEnginesEmpty() {
    Engines = {SearchEngine{}};
}

void LoadEngines() {
    const QString path = EnginesFilePath();
    if (!files::Exists(path)) {
        // First run: the finished file is written in one step, never left empty.
        LoadDefaultEngines();
        SaveEngines();
        return;
    }
    QStringList lines;
    if (!files::ReadList(path, lines))
        return;

    QList<SearchEngine> loaded;
    loaded.reserve(lines.size());
    for (const QString& line : lines) {
        // Name|UrlPrefix|UrlSuffix; missing fields are empty, anything past a third "|"
        // is not read. Views of the line: only the three kept fields are copied.
        QString fields[3];
        int field = 0;
        for (const QStringView piece : QStringView(line).tokenize(u'|')) {
            fields[field] = piece.toString();
            if (++field == 3)
                break;
        }
        loaded.append({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
    }
    if (loaded.isEmpty())
        loaded.append(SearchEngine{});
    Engines = std::move(loaded);
}

void SaveEngines() {
    QStringList lines;
    for (const SearchEngine& engine : Engines) {
        if (IsUsableEngine(engine))
            lines.append(engine.Name + QLatin1Char('|') + engine.UrlPrefix + QLatin1Char('|') +
                         engine.UrlSuffix);
    }
    files::Write(EnginesFilePath(), lines);
}

void LoadDefaultEngines() {
    Engines = {
        BuiltIn("AltaVista", "www.altavista.com",
                "/cgi-bin/query?pg=q&spage=search%2Fresults.htm&q=", "&stype=stext"),
        BuiltIn("Excite", "search.excite.com", "/search.gw?", ""),
        BuiltIn("Google", "www.google.com", "/search?q=", ""),
        BuiltIn("HotBot", "www.hotbot.com", "/?MT=", "&SM=MC&DV=0&LG=any&DC=10&DE=2&AM1=MC"),
        BuiltIn("Lycos", "search.lycos.com", "/srch/?lpv=1&loc=searchhp&query=", "&x=33&y=7"),
        BuiltIn("Yahoo", "search.yahoo.com", "/bin/search?p=", ""),
    };
}

qint16 FindDefaultEngine() {
    qint16 result = 0;
    for (qsizetype i = 0; i < Engines.size() && i < MaxListEntries; ++i) {
        if (Engines.at(i).Name == AppSettings.DefaultEngine)
            result = static_cast<qint16>(i);
    }
    return result;
}

bool AppendEngine(const QString& name, const QString& prefix, const QString& suffix) {
    if (Engines.size() >= MaxListEntries)
        return false;
    Engines.append({name, prefix, suffix});
    return true;
}

void ReplaceEngine(qint16 index, const QString& name, const QString& prefix,
                   const QString& suffix) {
    if (IsIndex(index))
        Engines[index] = {name, prefix, suffix};
}

void RemoveEngine(qint16 index) {
    if (!IsIndex(index))
        return;
    if (Engines.size() == 1)
        SetEnginesEmpty();
    else
        Engines.removeAt(index);
}

} // namespace modSearch
