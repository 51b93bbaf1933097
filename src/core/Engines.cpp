// The engine list and the engine file: one "Name|UrlPrefix|UrlSuffix" line per engine,
// with a fourth field "utf-8" for an engine that reads UTF-8. Readers that know three
// fields drop the fourth, so the file stays readable both ways. Fields from the fifth on
// are name=value pairs ("keyword=w", "icon=wikipedia.png"): the ones this version knows
// fill the engine's fields, every other field is kept and written back after them. A
// reader that knows four fields keeps the engine and loses only the pairs. Only the loader
// and the saver here know the order of the fields.

#include "core/FileAccess.h"
#include "core/SharedTexts.h"
#include "core/modSearch.h"
#include "platform/CodePage.h"

#include <QLatin1StringView>
#include <algorithm>
#include <cstring>
#include <utility>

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

// Name|UrlPrefix|UrlSuffix|utf-8|later fields; missing fields are empty. `Line` is a view
// of the line's text (QStringView), or of its bytes (QByteArrayView) when they are ASCII,
// the same characters in both code pages: only the texts kept are made.
// Where the first of `c` is in the view, or -1.
qsizetype IndexOf(QStringView text, char c) {
    return text.indexOf(QLatin1Char(c));
}
qsizetype IndexOf(QByteArrayView bytes, char c) {
    const auto* found = static_cast<const char*>(std::memchr(bytes.data(), c, bytes.size()));
    return found ? found - bytes.data() : -1;
}
// Blanks around the word are not part of it: "utf-8 " in a file edited by hand.
bool IsUtf8Field(QStringView piece) {
    return piece.trimmed().compare(Utf8Field, Qt::CaseInsensitive) == 0;
}
bool IsUtf8Field(QByteArrayView piece) {
    return QLatin1StringView(piece.trimmed()).compare(Utf8Field, Qt::CaseInsensitive) == 0;
}

bool Equals(QStringView text, QLatin1StringView other) {
    return text == other;
}
bool Equals(QByteArrayView bytes, QLatin1StringView other) {
    return bytes == QByteArrayView(other.data(), other.size());
}

bool StartsWith(QStringView text, QLatin1StringView start) {
    return text.startsWith(start);
}
bool StartsWith(QByteArrayView bytes, QLatin1StringView start) {
    return bytes.startsWith(QByteArrayView(start.data(), start.size()));
}

// The pairs this version knows, in the order a save writes them.
const QLatin1StringView KeywordPair("keyword=");
const QLatin1StringView SpacePair("space=");
const QLatin1StringView SuggestPair("suggest=");
const QLatin1StringView IconPair("icon=");
const QLatin1StringView Percent20("%20");

// A field from the fifth on: a known pair fills its field, the first time it comes; any
// other field (an unknown pair, a second one, a value this version cannot read) is kept.
template <typename Piece>
void ParseLaterField(Piece piece, SearchEngine& engine, SharedTexts& texts) {
    const auto take = [&piece, &texts](QLatin1StringView name, QString& field) {
        if (!field.isEmpty() || !StartsWith(piece, name) || piece.size() == name.size())
            return false;
        field = texts.Add(piece.sliced(name.size()));
        return true;
    };
    if (take(KeywordPair, engine.Keyword) || take(SuggestPair, engine.SuggestUrl) ||
        take(IconPair, engine.IconFile))
        return;
    if (engine.Blank == BlankForm::Plus && StartsWith(piece, SpacePair) &&
        Equals(piece.sliced(SpacePair.size()), Percent20)) {
        engine.Blank = BlankForm::Percent20;
        return;
    }
    engine.UnknownFields.append(texts.Add(piece));
}

// Fills `engine`, a new element of the list: no engine is made first and then moved.
template <typename Line> void ParseEngine(Line line, SearchEngine& engine, SharedTexts& texts) {
    QString* const fields[] = {&engine.Name, &engine.UrlPrefix, &engine.UrlSuffix};
    for (int field = 0;; ++field) {
        const qsizetype bar = IndexOf(line, '|');
        const Line piece = bar < 0 ? line : line.first(bar);
        if (field < 3)
            *fields[field] = texts.Add(piece);
        else if (field == 3)
            engine.Charset = IsUtf8Field(piece) ? QueryCharset::Utf8 : QueryCharset::Windows1252;
        else
            ParseLaterField(piece, engine, texts);
        if (bar < 0)
            break;
        line = line.sliced(bar + 1);
    }
}

bool IsAscii(QByteArrayView bytes) {
    // Eight bytes a step: an engine line is some 60 bytes.
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080u)
            return false;
    }
    return std::all_of(p, end, [](char c) { return uchar(c) < 0x80; });
}

// Calls `each` with every line of a file's bytes as platform::ReadTextLines splits them
// (an LF ends a line, a CR right before it is dropped, a last line without an end is a
// line too) until it returns false.
template <typename Each> void ForEachFileLine(QByteArrayView bytes, Each each) {
    while (!bytes.isEmpty()) {
        const qsizetype newline = IndexOf(bytes, '\n');
        QByteArrayView line = newline < 0 ? bytes : bytes.first(newline);
        if (newline >= 0 && line.endsWith('\r'))
            line.chop(1);
        if (!each(line) || newline < 0)
            return;
        bytes = bytes.sliced(newline + 1);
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
    // A save writes three fields of a field's length and "|utf-8" on a line, then name=value
    // pairs: a keyword, the blank form, a suggestion address as long as a field and an icon
    // name. Four fields' length bound them all.
    constexpr qint64 maxLineBytes = 4 * (files::MaxLineBytes - 2) + 8;
    QByteArray bytes;
    if (!files::ReadBytes(path, bytes, qint64(MaxListEntries) * maxLineBytes))
        return;

    QList<SearchEngine> loaded;
    // One element a line, allocated once. The lines are counted the way they are read, from
    // line end to line end (memchr): a byte-by-byte count of a thousand-engine file costs as
    // much as reading its lines.
    // One line past the limit is counted, to tell that the file holds more.
    qsizetype lineCount = 0;
    ForEachFileLine(bytes, [&lineCount](QByteArrayView) { return ++lineCount <= MaxListEntries; });
    const bool cut = lineCount > MaxListEntries;
    loaded.reserve(std::min<qsizetype>(lineCount, MaxListEntries));
    // Every field is at most as many characters as it has bytes, and its NUL takes the
    // place of the '|' or line end after it (the file's last line may have none).
    SharedTexts texts(bytes.size() + 1);
    ForEachFileLine(bytes, [&loaded, &texts](QByteArrayView line) {
        if (IsAscii(line)) {
            // Nearly every engine line: the same characters in both code pages, so the
            // fields are taken from the bytes without the line's text made first.
            ParseEngine(line, loaded.emplaceBack(), texts);
        } else {
            const QString text =
                platform::DecodeLine(QByteArray::fromRawData(line.data(), line.size()));
            ParseEngine(QStringView(text), loaded.emplaceBack(), texts);
        }
        return loaded.size() < MaxListEntries;
    });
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
    const auto pair = [&fields](QLatin1StringView name, const QString& value) {
        if (!value.isEmpty())
            fields.append(name + value);
    };
    pair(KeywordPair, engine.Keyword);
    if (engine.Blank == BlankForm::Percent20)
        pair(SpacePair, Percent20);
    pair(SuggestPair, engine.SuggestUrl);
    pair(IconPair, engine.IconFile);
    fields.append(engine.UnknownFields);
    return fields;
}

bool HasFieldsAfterFourth(const SearchEngine& engine) {
    return !engine.Keyword.isEmpty() || engine.Blank != BlankForm::Plus ||
           !engine.SuggestUrl.isEmpty() || !engine.IconFile.isEmpty() ||
           !engine.UnknownFields.isEmpty();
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
        // Nearly every engine has no field after the fourth: its line is made without a
        // list of them.
        const QStringList later =
            HasFieldsAfterFourth(engine) ? FieldsAfterFourth(engine) : QStringList();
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
