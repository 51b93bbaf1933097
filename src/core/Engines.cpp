// The engine list and the engine file: one "Name|UrlPrefix|UrlSuffix" line per engine,
// with a fourth field "utf-8" for an engine that reads UTF-8. Readers that know three
// fields drop the fourth, so the file stays readable both ways.

#include "FileAccess.h"
#include "modSearch.h"

#include <QStringTokenizer>
#include <algorithm>
#include <utility>

namespace modSearch {

namespace {

SearchEngine BuiltIn(const char* name, const char* host, const char* path, const char* suffix) {
    return {QString::fromLatin1(name),
            QStringLiteral("http://") + QLatin1String(host) + QLatin1String(path),
            QString::fromLatin1(suffix)};
}

SearchEngine Popular(const char* name, const char* prefix) {
    return {QString::fromLatin1(name), QString::fromLatin1(prefix), QString(), QueryCharset::Utf8};
}

bool IsIndex(qint16 index) {
    return index >= 0 && index < Engines.size();
}

const QString Utf8Field = QStringLiteral("utf-8");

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
        // Name|UrlPrefix|UrlSuffix|utf-8; missing fields are empty, anything past a fourth
        // "|" is not read. Views of the line: only the three texts are copied.
        QString fields[3];
        QueryCharset charset = QueryCharset::Windows1252;
        int field = 0;
        for (const QStringView piece : QStringView(line).tokenize(u'|')) {
            if (field == 3) {
                if (piece.compare(Utf8Field, Qt::CaseInsensitive) == 0)
                    charset = QueryCharset::Utf8;
                break;
            }
            fields[field++] = piece.toString();
        }
        loaded.append({std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), charset});
    }
    if (loaded.isEmpty())
        loaded.append(SearchEngine{});
    Engines = std::move(loaded);
}

void SaveEngines() {
    QStringList lines;
    for (const SearchEngine& engine : Engines) {
        if (!IsUsableEngine(engine))
            continue;
        QString line =
            engine.Name + QLatin1Char('|') + engine.UrlPrefix + QLatin1Char('|') + engine.UrlSuffix;
        if (engine.Charset == QueryCharset::Utf8)
            line += QLatin1Char('|') + Utf8Field;
        lines.append(std::move(line));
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

bool AppendEngine(const QString& name, const QString& prefix, const QString& suffix,
                  QueryCharset charset) {
    if (Engines.size() >= MaxListEntries)
        return false;
    Engines.append({name, prefix, suffix, charset});
    return true;
}

void ReplaceEngine(qint16 index, const QString& name, const QString& prefix, const QString& suffix,
                   QueryCharset charset) {
    if (IsIndex(index))
        Engines[index] = {name, prefix, suffix, charset};
}

QList<SearchEngine> PopularEngines() {
    return {
        Popular("DuckDuckGo", "https://duckduckgo.com/?q="),
        Popular("Wikipedia", "https://en.wikipedia.org/w/index.php?search="),
        Popular("Bing", "https://www.bing.com/search?q="),
        Popular("Brave Search", "https://search.brave.com/search?q="),
        Popular("Startpage", "https://www.startpage.com/do/search?q="),
        Popular("Ecosia", "https://www.ecosia.org/search?q="),
        Popular("Qwant", "https://www.qwant.com/?q="),
        Popular("Wiktionary", "https://en.wiktionary.org/w/index.php?search="),
        Popular("OpenStreetMap", "https://www.openstreetmap.org/search?query="),
        Popular("YouTube", "https://www.youtube.com/results?search_query="),
        Popular("GitHub", "https://github.com/search?q="),
    };
}

bool AppendMissingEngines(const QList<SearchEngine>& engines) {
    QList<SearchEngine> missing;
    for (const SearchEngine& engine : engines) {
        const auto sameName = [&engine](const SearchEngine& e) { return e.Name == engine.Name; };
        if (std::none_of(Engines.cbegin(), Engines.cend(), sameName) &&
            std::none_of(missing.cbegin(), missing.cend(), sameName))
            missing.append(engine);
    }
    if (Engines.size() + missing.size() > MaxListEntries)
        return false;
    Engines.append(missing);
    return true;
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
