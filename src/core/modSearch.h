#pragma once

// The core of Seekstrip: the state that outlives every window (settings, engine list,
// search history), the three files that keep it, start-up, the query encoder and the
// hand-over of an address to the system's default handler.
//
// All state is global to the program and lives for the whole run; windows read and
// write it in place. There is one thread, the user-interface thread.
//
// The core has no widgets. What it needs from the main window, the shell and the
// message boxes it reaches through the small faces below, which the program installs
// at start-up and a test replaces with fakes.

#include "core/HistoryList.h"
#include "core/Text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QIcon;
class QObject;

namespace platform {
class Shell;
class Dialogs;
class WindowSystem;
enum class MsgIcon;
namespace net {
class Fetcher;
} // namespace net
} // namespace platform

namespace modSearch {

// ---------------------------------------------------------------------------------------
// State

// The nine settings, in their declared order, then KeepHistory and ShowSuggestions. Before
// anything is loaded every field holds its zero value (0, false, empty), except
// KeepHistory: a settings file holds its line only when it is off, so a file without the
// line means on.
struct Settings {
    qint32 LeftPos = 0; // left edge of the strip, twips
    qint32 TopPos = 0;  // top edge of the strip, twips
    bool StartMinimized = false;
    bool UseDefaultBrowser = false;
    bool AlwaysOnTop = false;
    bool RememberLastEngine = false;
    QString BrowserPath;
    QString DefaultEngine;
    bool DblClickMinimize = false;
    // Off: a search adds nothing to History or to the history file.
    bool KeepHistory = true;
    // On: the strip asks the engine's suggestion address while the user types. Off until
    // the user ticks it: nothing typed leaves the computer before a search otherwise.
    bool ShowSuggestions = false;

    bool operator==(const Settings&) const = default;
};

// The character set in which an engine reads the search words of its addresses.
enum class QueryCharset {
    Windows1252, // the classic engines; a query Windows-1252 cannot hold goes as UTF-8
    Utf8,        // today's engines
};

// How an engine's addresses write a blank between the search words.
enum class BlankForm {
    Plus,      // "+", as a form sends it: what nearly every engine reads
    Percent20, // "%20": engines whose words sit in the address's path, or that read only this
};

// One search engine. The address of a search is
// UrlPrefix + EncodeQuery(words, Charset, Blank) + UrlSuffix (SearchAddress).
struct SearchEngine {
    QString Name;
    QString UrlPrefix;
    QString UrlSuffix;
    // Kept in the engine file as a fourth field "utf-8" after the suffix; an engine line
    // without it is a Windows-1252 engine.
    QueryCharset Charset = QueryCharset::Windows1252;
    // The fields of its line from the fifth on that are none of the known pairs below (a
    // pair this version does not know, a second copy of a known one, a value it cannot
    // read, or any other text): kept as read, and written back after the known pairs, in
    // their order, so that a line edited elsewhere loses nothing here.
    QStringList UnknownFields = {};

    // The name=value pairs of the fifth field on that this version knows; each is written
    // only when it holds a value. None may hold '|', CR or LF (IsEngineFieldText).
    QString Keyword = {};              // "keyword=": typed before the words to pick the engine
    BlankForm Blank = BlankForm::Plus; // "space=%20" for Percent20
    QString SuggestUrl = {};           // "suggest=": a suggestion address with {searchTerms}
    QString IconFile = {};             // "icon=": a file name in the icons folder (IconsFolderPath)

    bool operator==(const SearchEngine&) const = default;
};

// A character that would split an engine's line ('|' between fields, CR or LF between
// lines), and text that an engine line can hold as one field: none of them.
bool SplitsEngineLine(QChar c);
bool IsEngineFieldText(QStringView text);

// Indices are 16-bit signed: a list holds at most this many entries.
inline constexpr int MaxListEntries = 32767;

extern Settings AppSettings;
// Never empty: the empty state is one element with three empty texts.
extern QList<SearchEngine> Engines;
// Newest first. Never empty: the empty state is one empty entry. Kept as the file's bytes
// (HistoryList.h): reads like a list of texts.
extern HistoryList History;

// ---------------------------------------------------------------------------------------
// The program folder and its files

// The folder that holds the three files; decided once at start-up (platform::ProgramFolder).
void SetProgramFolder(const QString& folder);
QString ProgramFolder();
QString SettingsFilePath(); // <folder>/seekstrip.ini
QString EnginesFilePath();  // <folder>/engines.dat
QString HistoryFilePath();  // <folder>/history.dat
QString IconsFolderPath();  // <folder>/icons: the engines' icons, PNG files named in icon=

// A file that cannot be read, created or written never ends the program: the state in
// memory stays as it is, and the failure goes to this function once per file and run.
// A file that exists but could not be read is not saved over in that run.
using FileErrorReporter = std::function<void(const QString& path, const QString& reason)>;
void SetFileErrorReporter(FileErrorReporter reporter);
// Forgets which files have been reported and which could not be read, as at a new start:
// the next failure of each is reported again.
void ResetFileErrorReports();

// ---------------------------------------------------------------------------------------
// What the core and the dialogs need from the main window. The program's strip provides
// it; tests give a fake. Places and sizes are in twips.
class MainWindowFace {
  public:
    virtual ~MainWindowFace() = default;
    virtual double OuterWidthTwips() = 0; // current width, frame included
    virtual double LeftTwips() = 0; // current left edge of the outer frame, screen coordinates
    virtual double TopTwips() = 0;  // current top edge
    virtual double ScreenWidthTwips() = 0; // width of the primary screen
    virtual bool IsWebsiteSelected() = 0;  // the engine box's last entry ("Website") is selected
    virtual void ShowWindow() = 0;         // show modelessly
    virtual void minimizeMe() = 0;         // hide to the notification area
    virtual void FocusSearchBox() = 0;
    virtual void MoveToTwips(qint32 left, qint32 top) = 0; // size unchanged
    // Calls ReadPendingHistory once the strip has been drawn (at once when it is hidden)
    // and shows the entries.
    virtual void LoadHistoryWhenShown() = 0;
    virtual void LoadEnginesList() = 0; // refills the engine box from Engines
    virtual void LoadHistoryList() = 0; // refills the search box from History
    // Topmost or not, and placed at LeftPos/TopPos with its current size, in one step.
    virtual void MakeAlwaysOnTop(bool on) = 0;
    virtual QIcon WindowIcon() = 0; // the icon the dialogs show as their own
};

// Returns the main window, creating and loading it on its first use. Until it is set,
// the core behaves as if there were no window: ComputeDefaultPosition leaves the
// position at 0, and OpenInDefaultBrowser takes "an engine is selected".
using MainWindowAccess = std::function<MainWindowFace&()>;
void SetMainWindowAccess(MainWindowAccess access);
bool IsMainWindowInstalled();
MainWindowFace& MainWindow();

// What the program takes from the platform, installed once at start-up (main.cpp) and
// read by every part of the program; tests install fakes. A null shell means opening
// fails with code 5; null boxes send messages to standard error. The window system is
// needed by every window: there is no stand-in for it.
struct Services {
    platform::Shell* shell = nullptr;
    platform::Dialogs* dialogs = nullptr;
    platform::WindowSystem* windows = nullptr;
    // Work of the program's that the strip's first frame does not need (the window icon):
    // the strip runs it once, right after that frame has gone to the screen.
    std::function<void()> afterFirstFrame;
    // The way onto the network (platform/WebAccess.h), asked only when the user asks for
    // something from the web; the program installs platform::net::Network, which loads the
    // fetcher's module on first use. Its answer is null when there is no fetcher, with
    // `whyNot` saying why.
    std::function<platform::net::Fetcher*(QString* whyNot)> network;
};
void InstallServices(Services services);
const Services& CurrentServices();
platform::WindowSystem& WindowSystem(); // the installed window system; installed before any window
// The installed network's fetcher; null when none is installed or it cannot be had, with
// `whyNot` saying why.
platform::net::Fetcher* Network(QString* whyNot = nullptr);

// Every global of the program back to its state before start-up: zero settings, empty
// lists, no program folder, no main window, no services, no file reporter, nothing
// reported. Tests call it before each case; a new global belongs here too.
void ResetState();
// A message box with an OK button through the installed boxes (an empty caption becomes
// "Seekstrip"); without any, the message goes to standard error.
void ShowMessage(QObject* owner, const QString& text, const QString& caption,
                 platform::MsgIcon icon);

// ---------------------------------------------------------------------------------------
// Settings file

void LoadSettings();
void SaveSettings();
void ComputeDefaultPosition();
void SavePosition();

// Conversions of settings values; nullopt when the value does not convert.
std::optional<qint32> ConvertInteger(const QString& value);
std::optional<bool> ConvertBoolean(const QString& value);

// ---------------------------------------------------------------------------------------
// Engine list and engine file

void SetEnginesEmpty(); // the empty state
void LoadEngines();
void SaveEngines();
void LoadDefaultEngines();
// "Reset search engine list to defaults": the built-in list, which the user chose to save
// over the engine file, even one that could not be read whole.
void ResetEnginesToDefaults();
qint16 FindDefaultEngine();
// Appends an engine; false (and nothing stored) when the list already holds
// MaxListEntries entries.
bool AppendEngine(const SearchEngine& engine);
// Overwrites the engine at the index, every field; an index of no element changes nothing.
void ReplaceEngine(qint16 index, const SearchEngine& engine);
// Today's widely used engines, in the order the Maintenance tab appends them: each reads
// UTF-8, has an empty suffix and a keyword.
QList<SearchEngine> PopularEngines();
// Appends, in order, each of `engines` whose Name no element of Engines carries (exact
// comparison); the elements there are never moved. An element of the same Name, UrlPrefix
// and UrlSuffix without a keyword (one an earlier call appended) gets the keyword; any
// other element is never changed. A keyword that another engine has already (letter case
// ignored) is left off. When the list cannot take all of them, nothing is appended or
// changed and the result is false.
bool AppendMissingEngines(const QList<SearchEngine>& engines);
void RemoveEngine(qint16 index);
// Usable in the strip's engine box: trimmed Name and trimmed UrlPrefix both non-empty.
bool IsUsableEngine(const SearchEngine& engine);

// ---------------------------------------------------------------------------------------
// Keywords: a short word typed in front of the search words picks the engine ("w linux").

// A keyword is at most this many characters long.
inline constexpr int MaxKeywordLength = 32;

// What is wrong with a keyword for the engine at `ownIndex` (-1 for a new engine). An
// empty keyword (none) is fine.
enum class KeywordFault {
    None,
    Blank,       // holds a blank or another white-space character
    Bar,         // holds "|", the engine file's separator
    TooLong,     // more than MaxKeywordLength characters
    EndsInColon, // ends in ":", as an address's scheme does ("http:")
    Taken,       // another engine has it, letter case ignored
};
struct KeywordCheck {
    KeywordFault Fault = KeywordFault::None;
    qint16 TakenBy = -1; // Taken: the index in Engines of the engine that has it
};
KeywordCheck CheckKeyword(const QString& keyword, qint16 ownIndex);

// The engine in Engines whose keyword is `keyword`, letter case ignored: the first usable
// engine with a well-formed keyword; -1 when there is none.
qint16 FindKeywordEngine(QStringView keyword);

// Typed text that starts with an engine's keyword, then blanks and more words.
struct KeywordSearch {
    qint16 EngineIndex = -1; // in Engines
    QString Words;           // the rest of the text after the keyword and its blanks
    bool operator==(const KeywordSearch&) const = default;
};
// Reads the text of the search box: blanks in front of the keyword are passed over, the
// keyword matches in any letter case, and the words are what follows the blanks after it,
// as typed. Nothing for a text without a keyword in front, or a keyword with no words.
std::optional<KeywordSearch> FindKeywordSearch(const QString& typed);

// ---------------------------------------------------------------------------------------
// Search history and history file

void SetHistoryEmpty(); // the empty state
void LoadHistory();
// Start-up reads the history file only once the strip is on screen: up to 32,767 lines
// that the first frame does not show (docs/PERFORMANCE.md). BeginLoadingHistory creates a missing
// file at once (in its place among the three files) and otherwise leaves the history pending;
// ReadPendingHistory reads a pending file. AddToHistory and SaveHistory finish a pending
// load first, so the file's entries are never written over; ClearHistory ends it.
void BeginLoadingHistory();
bool HistoryPending();
void ReadPendingHistory();
// Puts the text at the front. At MaxListEntries entries the oldest entry is dropped, so
// the newest search is always kept.
void AddToHistory(const QString& text);
void SaveHistory();
void ClearHistory();
// Takes one entry out of History and rewrites the history file at once; the other lines
// keep their bytes. The last entry gone leaves the empty state.
void RemoveFromHistory(qsizetype index);

// ---------------------------------------------------------------------------------------
// Start-up: empty states, history, engines, settings, then the strip; the history file is
// read once the strip is shown.
void Main();

// ---------------------------------------------------------------------------------------
// Query encoder

void InitSafeChars();
bool SafeCharsReady();
// Blank -> "+" ("%20" for BlankForm::Percent20), A-Z a-z 0-9 unchanged, every other
// character "%" and two upper-case hex digits of its code: for Windows-1252 its one byte
// there, for UTF-8 each of its bytes. A Windows-1252 query holding a character that
// Windows-1252 lacks goes wholly as UTF-8, so that one address never mixes the two. ASCII
// gives the same text in both.
QString EncodeQuery(const QString& text, QueryCharset charset = QueryCharset::Windows1252,
                    BlankForm blank = BlankForm::Plus);
// The address of a search for `words` at `engine`: its prefix, the words encoded in its
// character set and blank form, its suffix.
QString SearchAddress(const SearchEngine& engine, const QString& words);
// The engine's suggestion address for `words`: SuggestUrl with its {searchTerms} replaced by
// the words encoded as in SearchAddress. Empty when the engine has no suggestion address or
// it holds no {searchTerms}.
QString SuggestAddress(const SearchEngine& engine, const QString& words);

// ---------------------------------------------------------------------------------------
// Default handler

// Hands the address to the shell's "open" and reports failures in message boxes.
// Returns the shell's result: above 32 success, 31/32 no handler, 30 or less other failure.
qint16 OpenInDefaultBrowser(QObject* owner, const QString& address, qint16 showCommand);

} // namespace modSearch
