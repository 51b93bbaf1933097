#pragma once

// The one place where Seekstrip hands an address to another program: the shell's "open"
// (the desktop's default handler, found through GIO) and the start of a browser program
// that the user picked. Nothing here ever passes through a shell: an address or a path
// always reaches the other program as one literal argument.

#include <QString>
#include <QStringList>

class QObject;

namespace platform {

// Result codes of Open(), as the rest of the program expects them.
inline constexpr int OpenSucceeded = 42;
inline constexpr int OpenNoHandler = 31;   // no handler for the scheme or content type
inline constexpr int OpenFileNotFound = 2; // a path that does not exist
inline constexpr int OpenFailed = 5;       // any other failure

enum class StartResult { Started, NotFound, Failed };

// How a private window of the default browser went.
enum class PrivateOpenResult {
    Started,
    NoHandler,       // no default handler for the address's scheme (or no scheme)
    NoPrivateWindow, // the handler's desktop entry has no private-window action
    NotFound,        // the action's program is not there
    Failed,          // any other failure to start it
};

class Shell {
  public:
    virtual ~Shell() = default;

    // Opens an address with its default handler. An address with a URI scheme
    // ("scheme:...") goes to the handler of x-scheme-handler/<scheme>; anything else is a
    // path, relative to `directory` when not absolute, opened by the handler of its content
    // type. The owner and the show command change nothing on this platform.
    virtual int Open(QObject* owner, const QString& address, const QString& directory) = 0;

    // Starts `program` with `arguments`, detached; does not wait for it.
    // NotFound when the program file does not exist or is not found in PATH.
    virtual StartResult StartProgram(const QString& program, const QStringList& arguments) = 0;

    // Opens a web address in a private window of the default handler of its scheme: the
    // action of the handler's desktop entry whose id or name says private or incognito,
    // its Exec line run with the address as one argument (platform/DesktopAction.h),
    // through StartProgram. Never a normal window: without such an action nothing starts.
    virtual PrivateOpenResult OpenPrivate(const QString& address) = 0;
};

} // namespace platform
