#pragma once

// Where the file functions of TextFile.h and ReplaceFileAtomically below take their bytes
// from and put them: the disk, unless a test or a fuzz target installs files kept in
// memory. Every public file function goes through the backend in use, so code above it
// reads and writes memory exactly as it would the disk, and a fuzz target reaches the
// loaders and savers without a file system call per input.

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <memory>

namespace platform {

class FileBackend {
  public:
    virtual ~FileBackend() = default;
    // True when something other than a folder stands at the path, even a link whose target
    // is missing or a device: a file the program may not create anew (its read says why).
    virtual bool IsFile(const QString& path) = 0;
    // The file opened for reading from its start, or null with `error` saying why (a
    // folder of that name is an error too).
    virtual std::unique_ptr<QIODevice> OpenForReading(const QString& path, QString& error) = 0;
    // Replaces the whole file with `data` in one step; on failure the old file is as it was.
    virtual bool Replace(const QString& path, const QByteArray& data, QString& error) = 0;
};

// The backend in use: the disk unless another one is installed.
FileBackend& Files();
// Installs `backend` (not owned; it must outlive its use) for every later call; null
// returns to the disk.
void SetFileBackend(FileBackend* backend);

// Replaces the whole file with `data` in one step through the backend in use: on the disk,
// ReplaceDiskFileAtomically (AtomicFile.h). On failure the old file is as it was and
// `error` says what failed.
bool ReplaceFileAtomically(const QString& path, const QByteArray& data, QString& error);

// Files held in memory by their path, with no folders: a fuzz target's or a test's disk.
class MemoryFiles final : public FileBackend {
  public:
    void Put(const QString& path, const QByteArray& data);
    // The file's bytes; empty for a file that is not there.
    QByteArray Get(const QString& path) const;
    // The file exists, but every read of it fails with `error`.
    void FailReads(const QString& path, const QString& error);
    void Clear();

    bool IsFile(const QString& path) override;
    std::unique_ptr<QIODevice> OpenForReading(const QString& path, QString& error) override;
    bool Replace(const QString& path, const QByteArray& data, QString& error) override;

  private:
    QHash<QString, QByteArray> files_;
    QHash<QString, QString> failingReads_;
};

} // namespace platform
