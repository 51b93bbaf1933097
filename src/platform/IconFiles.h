#pragma once

// The engines' icons: one PNG file each in the icons folder beside the engine file, named
// in the engine's icon= pair. Names come from the program (IconFileNameFor), but a file
// edited by hand may name anything: only a plain name inside the folder is ever read or
// written, never a path.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace platform {

// A stored icon is a PNG of at most 256 x 256 pixels: far below this.
inline constexpr qint64 MaxIconFileBytes = 512 * 1024;

// A plain file name the icons folder may hold: 1 to 64 characters of a-z, 0-9, '.', '-'
// and '_', not starting with '.', ending in ".png".
bool IsIconFileName(QStringView name);
// A name for the icon of the site at `host` ("en.wikipedia.org" -> "en.wikipedia.org.png"):
// the host in small letters with every other character as '_', cut to fit. Two engines of
// one site share it.
QString IconFileNameFor(const QString& host);
// Stores `png` as `name` in `folder` in one step (ReplaceFileAtomically), creating the
// folder first when it is missing. False, with `error` saying why, for a name that
// IsIconFileName refuses and for any failure of the disk.
bool SaveIconFile(const QString& folder, const QString& name, const QByteArray& png,
                  QString& error);
// The bytes of the icon `name` in `folder`; empty for a refused name, a missing or
// unreadable file, one that is no regular file, or one larger than MaxIconFileBytes.
QByteArray ReadIconFile(const QString& folder, const QString& name);

} // namespace platform
