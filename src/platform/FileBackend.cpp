#include "platform/FileBackend.h"

#include "platform/AtomicFile.h"
#include "platform/FileChecks.h"

#include <QBuffer>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

class DiskFiles final : public FileBackend {
  public:
    bool IsFile(const QString& path) override {
        // The path itself, not what a link names: a link whose target is missing (a volume
        // not mounted yet) is a file that cannot be read, never a missing one that a first
        // save may create over it. Anything but ENOENT (a folder that cannot be searched)
        // counts as there too. Only a real folder is no file.
        struct stat entry = {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
            return errno != ENOENT && errno != ENOTDIR;
        return !S_ISDIR(entry.st_mode);
    }

    std::unique_ptr<QIODevice> OpenForReading(const QString& path, QString& error) override {
        // Every link on the way checked, then opened with none followed.
        QByteArray name;
        if (!ResolveLinks(QFile::encodeName(path), name, error))
            return nullptr;
        // Refused before it is opened: opening a device or a FIFO may already do something.
        struct stat target = {};
        if (::lstat(name.constData(), &target) == 0 && !CheckRegular(target, error))
            return nullptr;
        const int fd = OpenResolved(name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return nullptr;
        }
        // And again on what was opened, which may have been swapped in meanwhile.
        if (::fstat(fd, &target) != 0 || !CheckRegular(target, error) ||
            !CheckNotSystemView(fd, error)) {
            if (error.isEmpty())
                error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return nullptr;
        }
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle)) {
            error = file->errorString();
            ::close(fd);
            return nullptr;
        }
        return file;
    }

    bool Replace(const QString& path, const QByteArray& data, QString& error) override {
        return ReplaceDiskFileAtomically(path, data, error);
    }
};

DiskFiles disk;
FileBackend* current = &disk;

} // namespace

FileBackend& Files() {
    return *current;
}

void SetFileBackend(FileBackend* backend) {
    current = backend ? backend : &disk;
}

bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString& error) {
    return Files().Replace(path, data, error);
}

void MemoryFiles::Put(const QString& path, const QByteArray& data) {
    failingReads_.remove(path);
    files_.insert(path, data);
}

QByteArray MemoryFiles::Get(const QString& path) const {
    return files_.value(path);
}

void MemoryFiles::FailReads(const QString& path, const QString& error) {
    failingReads_.insert(path, error);
}

void MemoryFiles::Clear() {
    files_.clear();
    failingReads_.clear();
}

bool MemoryFiles::IsFile(const QString& path) {
    return files_.contains(path) || failingReads_.contains(path);
}

std::unique_ptr<QIODevice> MemoryFiles::OpenForReading(const QString& path, QString& error) {
    if (const auto failing = failingReads_.constFind(path); failing != failingReads_.cend()) {
        error = *failing;
        return nullptr;
    }
    const auto found = files_.constFind(path);
    if (found == files_.cend()) {
        error = QStringLiteral("No such file or directory");
        return nullptr;
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(*found);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

bool MemoryFiles::Replace(const QString& path, const QByteArray& data, QString&) {
    Put(path, data);
    return true;
}

} // namespace platform
