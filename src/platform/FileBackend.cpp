#include "platform/FileBackend.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

class DiskFiles final : public FileBackend {
  public:
    bool IsFile(const QString& path) override {
        const QFileInfo info(path);
        return info.exists() && info.isFile();
    }

    std::unique_ptr<QIODevice> OpenForReading(const QString& path, QString& error) override {
        if (QFileInfo(path).isDir()) {
            error = QStringLiteral("It is a folder, not a file.");
            return nullptr;
        }
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            error = file->errorString();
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
