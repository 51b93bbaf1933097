/*
 * Names icon files after hosts and stores and reads their bytes in one folder. IconFileNameFor
 * makes names that IsIconFileName accepts, and both SaveIconFile and ReadIconFile ask
 * IsIconFileName before joining a name to the folder, so no '/' in a name can lead out of it.
 */
#include "platform/IconFiles.h"

#include "platform/FileBackend.h"
#include "platform/TextFile.h"

#include <QDir>
#include <algorithm>

namespace platform {

namespace {

constexpr qsizetype MaxNameLength = 64;
const QLatin1StringView PngEnding(".png");

bool IsNameCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' ||
           c == u'_';
}

QString InFolder(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

} // namespace

bool IsIconFileName(QStringView name) {
    // The size must exceed the ending's 4 characters, so ".png" alone is refused.
    return name.size() > PngEnding.size() && name.size() <= MaxNameLength &&
           !name.startsWith(u'.') && name.endsWith(PngEnding) &&
           std::all_of(name.begin(), name.end(), IsNameCharacter);
}

QString IconFileNameFor(const QString& host) {
    QString stem = host.toLower().left(MaxNameLength - PngEnding.size());
    for (QChar& c : stem) {
        if (!IsNameCharacter(c))
            c = u'_';
    }
    // An empty host gives "_.png". A stem of 60 characters that starts with '.' grows to 61 and is
    // cut back to 60, so that with ".png" it stays within 64.
    if (stem.isEmpty() || stem.startsWith(u'.'))
        stem.prepend(u'_').truncate(MaxNameLength - PngEnding.size());
    return stem + PngEnding;
}

bool SaveIconFile(const QString& folder, const QString& name, const QByteArray& png,
                  QString& error) {
    if (!IsIconFileName(name)) {
        error = QStringLiteral("\"%1\" is no name for an icon file").arg(name);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder %1 could not be created").arg(folder);
        return false;
    }
    return ReplaceFileAtomically(InFolder(folder, name), png, error);
}

QByteArray ReadIconFile(const QString& folder, const QString& name) {
    if (!IsIconFileName(name))
        return {};
    QByteArray bytes;
    QString error;
    // The reason in `error` is dropped: to the caller a failed read looks the same as an empty
    // file.
    if (!ReadFileBytes(InFolder(folder, name), bytes, error, 0, MaxIconFileBytes))
        return {};
    return bytes;
}

} // namespace platform
