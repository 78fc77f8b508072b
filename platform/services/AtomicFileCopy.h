#pragma once
// Copies a file so that the destination either appears complete or not at all: the bytes go to a
// hidden temporary file in the destination's folder, which is flushed to disk and then renamed
// into place. The source is only read. Any thread (plain blocking I/O).

#include <QString>

#include <optional>

namespace velora::platform {

// What to do when the destination's name is already taken.
enum class ExistingFile {
    KeepBoth,  // publish under "name (2).ext", "name (3).ext", ... instead; never replaces
    Replace,   // replace it atomically (the user confirmed it)
};

struct CopyError {
    enum class Kind {
        SourceUnreadable,   // missing or not readable
        SameFile,           // the destination is the source itself
        FolderUnavailable,  // cannot create or write in the destination's folder
        NoSpace,
        WriteFailed,
    };
    Kind kind = Kind::WriteFailed;
    // A sentence for the user, naming the file or folder concerned.
    QString localizedDescription;
};

struct CopyResult {
    QString path;  // where the copy was published; empty on failure
    std::optional<CopyError> error;
    bool ok() const { return !error.has_value(); }
};

// Copies `sourcePath` to `destinationPath`, creating the destination's folder when missing. On
// failure nothing is left behind in the destination's folder.
CopyResult copyFileAtomically(const QString& sourcePath, const QString& destinationPath,
                              ExistingFile existing);

}  // namespace velora::platform
