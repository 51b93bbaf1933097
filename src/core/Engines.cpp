// The engine list and the engine file: one "Name|UrlPrefix|UrlSuffix" line per engine,
// with a fourth field "utf-8" for an engine that reads UTF-8. Readers that know three
// fields drop the fourth, so the file stays readable both ways. Fields from the fifth on
// are name=value pairs ("keyword=w", "icon=wikipedia.png"): the ones this version knows
// fill the engine's fields, every other field is kept and written back after them. A
// reader that knows four fields keeps the engine and loses only the pairs. Only the loader
// and the saver here know the order of the fields, and the table of known pairs below.

#include "core/FileAccess.h"
#include "core/modSearch.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QLatin1StringView>
#include <algorithm>
#include <utility>
#include <variant>

namespace modSearch {

namespace {

SearchEngine BuiltIn(const char* name, const char* host, const char* path, const char* suffix) {
    return {QString::fromLatin1(name),
            QStringLiteral("http://") + QLatin1String(host) + QLatin1String(path),
            QString::fromLatin1(suffix)};
}

// `suggest`: the suggestion address the engine's own OpenSearch description, or a browser's
// published configuration of the engine, gives; null where none is published.
SearchEngine Popular(const char* name, const char* prefix, const char* keyword,
                     const char* suggest = nullptr) {
    SearchEngine engine{QString::fromLatin1(name), QString::fromLatin1(prefix), QString(),
                        QueryCharset::Utf8};
    engine.Keyword = QString::fromLatin1(keyword);
    engine.SuggestUrl = QString::fromLatin1(suggest);
    return engine;
}

bool IsIndex(qint16 index) {
    return index >= 0 && index < Engines.size();
}

const QString Utf8Field = QStringLiteral("utf-8");

// Blanks around the word are not part of it: "utf-8 " in a file edited by hand.
bool IsUtf8Field(QStringView piece) {
    return piece.trimmed().compare(Utf8Field, Qt::CaseInsensitive) == 0;
}

// The longest field a save writes, in bytes: a box takes 32,767 characters, each at most
// three bytes.
constexpr qint64 FieldBytes = files::MaxLineBytes - 2;

// The name=value pairs of the fifth field on that this version knows, one row each, in the
// order a save writes them. The row's field says how the value is read and written: a text
// field takes any value but an empty one; the blank form is read as "%20" only, the one
// form a save writes for it. A pair whose field holds a value already, a value this version
// cannot read and any other field go to UnknownFields. A new pair is one row here (and its
// field in SearchEngine); the reader, the writer and the file's size bound follow it.
struct KnownPair {
    QLatin1StringView name; // with its "="
    std::variant<QString SearchEngine::*, BlankForm SearchEngine::*> field;
    qint64 longestValue; // in bytes: the most a save writes after the name
};

constexpr QLatin1StringView Percent20("%20");

constexpr KnownPair KnownPairs[] = {
    {QLatin1StringView("keyword="), &SearchEngine::Keyword, MaxKeywordLength * 3},
    {QLatin1StringView("space="), &SearchEngine::Blank, Percent20.size()},
    {QLatin1StringView("suggest="), &SearchEngine::SuggestUrl, FieldBytes},
    // The program names an icon file in 64 characters of ASCII (platform::IsIconFileName).
    {QLatin1StringView("icon="), &SearchEngine::IconFile, 64},
};

// Fills the pair's field from `value`; false when it is left to UnknownFields.
bool ReadPair(const KnownPair& pair, QStringView value, SearchEngine& engine) {
    if (const auto* text = std::get_if<QString SearchEngine::*>(&pair.field)) {
        QString& field = engine.**text;
        if (!field.isEmpty() || value.isEmpty())
            return false;
        field = value.toString();
        return true;
    }
    BlankForm& blank = engine.*std::get<BlankForm SearchEngine::*>(pair.field);
    if (blank != BlankForm::Plus || value != Percent20)
        return false;
    blank = BlankForm::Percent20;
    return true;
}

// The value a save writes for the pair; empty when the pair is left out.
QString WrittenValue(const KnownPair& pair, const SearchEngine& engine) {
    if (const auto* text = std::get_if<QString SearchEngine::*>(&pair.field))
        return engine.**text;
    return engine.*std::get<BlankForm SearchEngine::*>(pair.field) == BlankForm::Percent20
               ? QString(Percent20)
               : QString();
}

// The longest line a save writes: three fields, "|utf-8", then every known pair at its
// longest, and CR LF. Fields kept as read are not bounded: they came from a file that was.
constexpr qint64 MaxEngineLineBytes = [] {
    qint64 bytes = 3 * FieldBytes + 2 + 1 + 5 + 2;
    for (const KnownPair& pair : KnownPairs)
        bytes += 1 + pair.name.size() + pair.longestValue;
    return bytes;
}();

// A field from the fifth on: a known pair fills its field, the first time it comes; any
// other field is kept as read.
void ReadFieldAfterFourth(QStringView piece, SearchEngine& engine) {
    for (const KnownPair& pair : KnownPairs) {
        if (piece.startsWith(pair.name) && ReadPair(pair, piece.sliced(pair.name.size()), engine))
            return;
    }
    engine.UnknownFields.append(piece.toString());
}

// Name|UrlPrefix|UrlSuffix|utf-8|fields after the fourth; missing fields are empty. Fills
// `engine`, a new element of the list: no engine is made first and then moved.
void ReadEngine(QStringView line, SearchEngine& engine) {
    QString* const fields[] = {&engine.Name, &engine.UrlPrefix, &engine.UrlSuffix};
    for (int field = 0;; ++field) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        const QStringView piece = bar < 0 ? line : line.first(bar);
        if (field < 3)
            *fields[field] = piece.toString();
        else if (field == 3)
            engine.Charset = IsUtf8Field(piece) ? QueryCharset::Utf8 : QueryCharset::Windows1252;
        else
            ReadFieldAfterFourth(piece, engine);
        if (bar < 0)
            break;
        line = line.sliced(bar + 1);
    }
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
    QByteArray bytes;
    // What a save could write at most, and never more than a list is allowed in memory.
    if (!files::ReadBytes(
            path, bytes,
            std::min(qint64(MaxListEntries) * MaxEngineLineBytes, files::MaxEnginesFileBytes)))
        return;

    // One element a line, allocated once. One line past the limit is counted, to tell that
    // the file holds more.
    qsizetype lineCount = 0;
    platform::FileLine line;
    for (platform::FileLines lines(bytes); lineCount <= MaxListEntries && lines.Next(line);)
        ++lineCount;
    const bool cut = lineCount > MaxListEntries;
    QList<SearchEngine> loaded;
    loaded.reserve(std::min<qsizetype>(lineCount, MaxListEntries));
    for (platform::FileLines lines(bytes); loaded.size() < MaxListEntries && lines.Next(line);) {
        ReadEngine(
            platform::DecodeLine(QByteArray::fromRawData(line.text.data(), line.text.size())),
            loaded.emplaceBack());
    }
    if (loaded.isEmpty())
        loaded.append(SearchEngine{});
    Engines = std::move(loaded);
    if (cut)
        files::ListCut(path);
}

void ResetEnginesToDefaults() {
    LoadDefaultEngines();
    files::UserReplaces(EnginesFilePath());
}

namespace {

// The fields from the fifth on: the known pairs that hold a value, then the rest as read.
QStringList FieldsAfterFourth(const SearchEngine& engine) {
    QStringList fields;
    for (const KnownPair& pair : KnownPairs) {
        if (const QString value = WrittenValue(pair, engine); !value.isEmpty())
            fields.append(pair.name + value);
    }
    fields.append(engine.UnknownFields);
    return fields;
}

} // namespace

bool SplitsEngineLine(QChar c) {
    return c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool IsEngineFieldText(QStringView text) {
    return std::none_of(text.cbegin(), text.cend(), SplitsEngineLine);
}

void SaveEngines() {
    QStringList lines;
    lines.reserve(Engines.size());
    for (const SearchEngine& engine : Engines) {
        if (!IsUsableEngine(engine))
            continue;
        const bool utf8 = engine.Charset == QueryCharset::Utf8;
        const QStringList later = FieldsAfterFourth(engine);
        // A fourth field only for a UTF-8 engine, or in front of later fields: empty then
        // for a Windows-1252 engine, which every version reads as one.
        const bool fourth = utf8 || !later.isEmpty();
        qsizetype size = engine.Name.size() + engine.UrlPrefix.size() + engine.UrlSuffix.size() +
                         2 + (fourth ? 1 : 0) + (utf8 ? Utf8Field.size() : 0);
        for (const QString& field : later)
            size += 1 + field.size();
        // Each line in one allocation of its final size.
        QString line;
        line.reserve(size);
        line.append(engine.Name)
            .append(QLatin1Char('|'))
            .append(engine.UrlPrefix)
            .append(QLatin1Char('|'))
            .append(engine.UrlSuffix);
        if (fourth)
            line.append(QLatin1Char('|'));
        if (utf8)
            line.append(Utf8Field);
        for (const QString& field : later)
            line.append(QLatin1Char('|')).append(field);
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

bool AppendEngine(const SearchEngine& engine) {
    if (Engines.size() >= MaxListEntries)
        return false;
    Engines.append(engine);
    return true;
}

void ReplaceEngine(qint16 index, const SearchEngine& engine) {
    if (IsIndex(index))
        Engines[index] = engine;
}

QList<SearchEngine> PopularEngines() {
    return {
        // The sources of the suggestion addresses are listed in the README.
        Popular("DuckDuckGo", "https://duckduckgo.com/?q=", "!ddg",
                "https://ac.duckduckgo.com/ac/?q={searchTerms}&type=list"),
        Popular("Wikipedia", "https://en.wikipedia.org/w/index.php?search=", "!w",
                "https://en.wikipedia.org/w/api.php?action=opensearch&search={searchTerms}"
                "&namespace=0"),
        Popular("Bing", "https://www.bing.com/search?q=", "!b",
                "https://www.bing.com/osjson.aspx?query={searchTerms}"),
        Popular("Brave Search", "https://search.brave.com/search?q=", "!brave",
                "https://search.brave.com/api/suggest?q={searchTerms}"),
        Popular("Startpage", "https://www.startpage.com/do/search?q=", "!sp",
                "https://www.startpage.com/cgi-bin/csuggest?query={searchTerms}&limit=10"
                "&format=json"),
        Popular("Ecosia", "https://www.ecosia.org/search?q=", "!ecosia",
                "https://ac.ecosia.org/autocomplete?q={searchTerms}&type=list"),
        Popular("Qwant", "https://www.qwant.com/?q=", "!qwant",
                "https://api.qwant.com/api/suggest/?q={searchTerms}&client=opensearch"),
        Popular("Wiktionary", "https://en.wiktionary.org/w/index.php?search=", "!wikt",
                "https://en.wiktionary.org/w/api.php?action=opensearch&search={searchTerms}"
                "&namespace=0"),
        Popular("OpenStreetMap", "https://www.openstreetmap.org/search?query=", "!osm"),
        Popular("YouTube", "https://www.youtube.com/results?search_query=", "!yt"),
        Popular("GitHub", "https://github.com/search?q=", "!gh"),
    };
}

bool AppendMissingEngines(const QList<SearchEngine>& engines) {
    QList<SearchEngine> missing;
    // For each of `engines`, the index in Engines of the engine that may take its keyword
    // and its suggestion address: the one appended for it, or the one of its name and
    // address that an earlier click added without them; -1 for none.
    QList<qsizetype> targets;
    targets.reserve(engines.size());
    for (const SearchEngine& engine : engines) {
        const auto sameName = [&engine](const SearchEngine& e) { return e.Name == engine.Name; };
        const auto there = std::find_if(Engines.cbegin(), Engines.cend(), sameName);
        qsizetype target = -1;
        if (there != Engines.cend()) {
            if (there->UrlPrefix == engine.UrlPrefix && there->UrlSuffix == engine.UrlSuffix &&
                (there->Keyword.isEmpty() || there->SuggestUrl.isEmpty()))
                target = there - Engines.cbegin();
        } else if (std::none_of(missing.cbegin(), missing.cend(), sameName)) {
            target = Engines.size() + missing.size();
            missing.append(engine);
            missing.last().Keyword.clear(); // given below, where no other engine has it
        }
        targets.append(target);
    }
    if (Engines.size() + missing.size() > MaxListEntries)
        return false;
    Engines.append(missing);
    for (qsizetype i = 0; i < engines.size(); ++i) {
        const qsizetype target = targets.at(i);
        if (target < 0)
            continue;
        SearchEngine& given = Engines[target];
        const QString& keyword = engines.at(i).Keyword;
        if (given.Keyword.isEmpty() &&
            CheckKeyword(keyword, static_cast<qint16>(target)).Fault == KeywordFault::None)
            given.Keyword = keyword;
        if (given.SuggestUrl.isEmpty())
            given.SuggestUrl = engines.at(i).SuggestUrl;
    }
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
