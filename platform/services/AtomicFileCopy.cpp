/*
 * Copies a regular file so that the final name never stands for a half-written one. The bytes go
 * into a hidden temporary file in the destination folder, are flushed to disk and closed, and only
 * then does the file get its final name in a single step; last, the folder is flushed so that the
 * name lasts too. Depending on the mode, that step replaces an existing file or tries numbered
 * names until one is free. When a step fails, the two small owner classes close the descriptors
 * and remove the temporary file, and the error goes back in the result.
 */
#include "platform/services/AtomicFileCopy.h"

#include "platform/services/FileNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velora::platform {
namespace {

using Kind = CopyError::Kind;

// Owns one descriptor and closes it when it goes out of scope. It cannot be copied, since two
// owners would close the same number twice, and the second close could hit a file opened in
// between.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting the error that close() found (delayed write errors surface here).
    int close() {
        // The member is set to -1 before the result is known, so the destructor does not close
        // again even when this close fails.
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// The temporary file until it is published; removed if it never is.
class TemporaryName {
  public:
    explicit TemporaryName(QByteArray path) : path_(std::move(path)) {}
    ~TemporaryName() {
        if (!path_.isEmpty()) {
            ::unlink(path_.constData());
        }
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    const char* path() const { return path_.constData(); }
    // To be called once the file has its final name: an empty path tells the destructor that there
    // is nothing to remove.
    void release() { path_.clear(); }

  private:
    QByteArray path_;
};

CopyResult failure(Kind kind, QString description) {
    return {{}, CopyError{kind, std::move(description)}};
}

// A failure while creating, writing or publishing in `folder`.
CopyResult writeFailure(int error, const QString& folder) {
    const QString where = displayPath(folder);
    switch (error) {
        // A used-up disk quota is reported like a full disk.
        case ENOSPC:
        case EDQUOT:
            return failure(Kind::NoSpace,
                           QStringLiteral("There is not enough free space in “%1”.").arg(where));
        // A folder that is missing, not a folder or read-only is reported in the same way as one
        // without permission.
        case EACCES:
        case EPERM:
        case EROFS:
        case ENOENT:
        case ENOTDIR:
            return failure(Kind::FolderUnavailable,
                           QStringLiteral("Velora may not write in “%1”.").arg(where));
        default:
            return failure(Kind::WriteFailed,
                           QStringLiteral("Writing into “%1” failed (%2).")
                               .arg(where, QString::fromLocal8Bit(std::strerror(error))));
    }
}

// Opens a new, hidden file in `folder` that no one else has.
int createTemporary(const QString& folder, QByteArray& path, int& error) {
    // Only a name that is already taken leads to another try; other errors end the loop at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = QFile::encodeName(
            folder + QStringLiteral("/.velora-%1.part")
                         .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        // O_EXCL makes the call fail when the name exists, so a file of someone else is never
        // opened or cut short. The process's umask narrows the 0666 permissions.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            // After a success this holds a leftover errno, so the caller may look at it only when
            // the descriptor is negative.
            error = errno;
            return fd;
        }
    }
    error = EEXIST;
    return -1;
}

// Copies everything from `in` to `out`; 0 or the errno of the failing call. `readError` tells
// which side failed.
int copyBytes(int in, int out, bool& readError) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            // A signal interrupted the call before any data was read, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            readError = true;
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        // write() may take less than it is given. If 1000000 of 1048576 bytes are written, the
        // next round writes the remaining 48576.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer.data() + written, got - written);
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            written += put;
        }
    }
}

// Number 1 is the name as asked for. Later numbers go before the last suffix: "clip.tar.gz" with 2
// gives "clip.tar (2).gz", and "clip" gives "clip (2)".
QString numberedName(const QFileInfo& destination, int number) {
    if (number == 1) {
        return destination.absoluteFilePath();
    }
    const QString suffix = destination.suffix();
    return destination.absolutePath() + QLatin1Char('/') + destination.completeBaseName() +
           QStringLiteral(" (%1)").arg(number) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Gives the temporary file `name`, failing with EEXIST instead of replacing anything.
int publishWithoutReplacing(const char* temporary, const QByteArray& name) {
    // The kernel checks for an existing file and renames in one step, so no other program can take
    // the name in between.
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These three errors mean that the call or its flag is not supported here. Any other error,
    // EEXIST included, is the real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return errno;
    }
    // File systems without the no-replace rename: a hard link fails the same way when taken.
    if (::link(temporary, name.constData()) != 0) {
        return errno;
    }
    ::unlink(temporary);
    return 0;
}

// The new name is stored in the folder, not in the file, so syncing the file alone does not cover
// it. Errors are not reported, because the copy is already in place by then.
void syncFolder(const QString& folder) {
    const FileDescriptor directory(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        ::fsync(directory.get());
    }
}

}  // namespace

CopyResult copyFileAtomically(const QString& sourcePath, const QString& destinationPath,
                              ExistingFile existing) {
    const QFileInfo destination(destinationPath);
    const QString folder = destination.absolutePath();
    const QString sourceName = displayPath(QFileInfo(sourcePath).absoluteFilePath());

    FileDescriptor in(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC));
    struct stat source {};
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // is read later. Folders and devices are refused.
    if (!in.valid() || ::fstat(in.get(), &source) != 0 || !S_ISREG(source.st_mode)) {
        return failure(Kind::SourceUnreadable,
                       QStringLiteral("The video “%1” cannot be read.").arg(sourceName));
    }
    // Device and inode numbers together identify a file, so the source is recognised even through
    // a link or another spelling of its path. Without Replace no test is needed: the source's own
    // name counts as taken and the copy gets the next number.
    struct stat target {};
    if (existing == ExistingFile::Replace &&
        ::stat(QFile::encodeName(destination.absoluteFilePath()).constData(), &target) == 0 &&
        target.st_dev == source.st_dev && target.st_ino == source.st_ino) {
        return failure(Kind::SameFile,
                       QStringLiteral("“%1” is the video itself: choose another name or folder.")
                           .arg(displayPath(destination.absoluteFilePath())));
    }
    // Made only after the source checks, so an unreadable source leaves no new folder behind. A
    // folder that already exists counts as success.
    if (!QDir().mkpath(folder)) {
        return failure(
            Kind::FolderUnavailable,
            QStringLiteral("Velora cannot make the folder “%1”.").arg(displayPath(folder)));
    }

    QByteArray temporaryPath;
    int error = 0;
    // The temporary file sits in the destination folder because a rename works only within one
    // file system.
    FileDescriptor out(createTemporary(folder, temporaryPath, error));
    if (!out.valid()) {
        return writeFailure(error, folder);
    }
    // From here on, each early return removes the temporary file.
    TemporaryName temporary(temporaryPath);
    bool readError = false;
    error = copyBytes(in.get(), out.get(), readError);
    if (readError) {
        return failure(Kind::SourceUnreadable,
                       QStringLiteral("The video “%1” cannot be read.").arg(sourceName));
    }
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // a file with missing content.
    if (error == 0 && ::fsync(out.get()) != 0) {
        error = errno;
    }
    // The file is closed in any case, but the error of close() counts only when nothing failed
    // earlier, so the first cause is reported.
    if (const int closeError = out.close(); error == 0) {
        error = closeError;
    }
    if (error != 0) {
        return writeFailure(error, folder);
    }

    QString published;
    if (existing == ExistingFile::Replace) {
        published = destination.absoluteFilePath();
        // rename() swaps the file in as one step: other programs find either the old file or the
        // complete new one.
        if (::rename(temporary.path(), QFile::encodeName(published).constData()) != 0) {
            return writeFailure(errno, folder);
        }
    } else {
        // Each try is the publishing itself, not a look beforehand, so two copies running at once
        // cannot end up with the same name. With "clip.mp4" and "clip (2).mp4" taken, the third
        // try gives "clip (3).mp4".
        for (int number = 1;; ++number) {
            published = numberedName(destination, number);
            error = publishWithoutReplacing(temporary.path(), QFile::encodeName(published));
            if (error != EEXIST) {
                break;
            }
        }
        if (error != 0) {
            return writeFailure(error, folder);
        }
    }
    temporary.release();
    syncFolder(folder);
    // The name actually used, which can carry a number the caller did not ask for.
    return {published, std::nullopt};
}

}  // namespace velora::platform
