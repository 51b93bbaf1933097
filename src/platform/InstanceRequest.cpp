#include "platform/InstanceRequest.h"

#include <QList>
#include <algorithm>

namespace platform {

namespace {

// The request: this line, then one "NAME=VALUE" line for each token the launcher gave,
// then an empty line. (A request of the first line alone is taken too, without tokens.)
constexpr char kRequest[] = "come-forward\n";
constexpr qsizetype kRequestLineSize = sizeof kRequest - 1;
constexpr char kStartupIdField[] = "DESKTOP_STARTUP_ID";
constexpr char kActivationTokenField[] = "XDG_ACTIVATION_TOKEN";
constexpr qsizetype kMaxFields = 2 * (Activation::kMaxLength + 64);

// A token is passed on as it came when it is printable ASCII without spaces (what
// launchers make) and not overlong: it goes into a line of the request and, on the other
// side, into the window system's messages, where a space or a line break would split it.
bool IsUsableToken(const QByteArray& token) {
    if (token.isEmpty() || token.size() > Activation::kMaxLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

QByteArray UsableToken(const QByteArray& token) {
    return IsUsableToken(token) ? token : QByteArray();
}

} // namespace

namespace instance {

QByteArray RequestFor(const Activation& launcher) {
    QByteArray request = kRequest;
    const auto field = [&request](const char* name, const QByteArray& value) {
        if (IsUsableToken(value))
            request += QByteArray(name) + '=' + value + '\n';
    };
    field(kStartupIdField, launcher.startupId);
    field(kActivationTokenField, launcher.activationToken);
    return request + '\n';
}

// The lines after the request's first, up to its empty line: the known fields are taken,
// anything else is ignored. Complete lines only: a field cut off when the peer stopped or
// its time ran out is no token.
Activation ParseFields(const QByteArray& received) {
    const QByteArray fields = received.mid(kRequestLineSize);
    const qsizetype end = fields.indexOf("\n\n");
    Activation launcher;
    for (const QByteArray& line :
         fields.left(end >= 0 ? end : fields.lastIndexOf('\n') + 1).split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray name = line.left(equals);
        const QByteArray value = UsableToken(line.mid(equals + 1));
        if (name == kStartupIdField)
            launcher.startupId = value;
        else if (name == kActivationTokenField)
            launcher.activationToken = value;
    }
    return launcher;
}

Request Examine(const QByteArray& received) {
    if (received.size() < kRequestLineSize)
        return QByteArray(kRequest).startsWith(received) ? Request::Partial : Request::Foreign;
    if (!received.startsWith(kRequest))
        return Request::Foreign;
    const QByteArray fields = received.mid(kRequestLineSize);
    return fields.startsWith('\n') || fields.contains("\n\n") || fields.size() >= kMaxFields
               ? Request::Whole
               : Request::Partial;
}

bool StartsAsRequest(const QByteArray& received) {
    return received.startsWith(kRequest);
}

} // namespace instance

Activation Activation::FromEnvironment() {
    return {UsableToken(qgetenv(kStartupIdField)), UsableToken(qgetenv(kActivationTokenField))};
}

QByteArray Activation::X11StartupId() const {
    return startupId.isEmpty() ? activationToken : startupId;
}

} // namespace platform
