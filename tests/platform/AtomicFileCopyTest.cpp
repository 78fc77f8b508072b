// The file copy behind the photo library and "Save a Copy": the copy is whole or absent, the
// source is never touched, taken names are kept or replaced as asked.

#include "platform/services/AtomicFileCopy.h"

#include "ClipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using velora::fixtures::ScratchDir;
using velora::platform::CopyError;
using velora::platform::copyFileAtomically;
using velora::platform::ExistingFile;
using Kind = CopyError::Kind;

// A file that cannot be opened gives an empty array, which never equals the non-empty content the
// copies are compared with.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper, and
// the calling test goes on. The file is closed when the local goes out of scope.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// One row of the table. The test runs setUp first, if there is one, then copies the source to
// destination and compares the outcome with error and published.
struct CopyCase {
    const char* name;
    // Prepares the scratch folder; gets the source's path and the folder's.
    std::function<void(const QString& source, const QString& root)> setUp;
    const char* destination;  // relative to the scratch folder; "SOURCE" = the source itself
    ExistingFile existing;
    // Empty means the copy must succeed and published is compared. When it is set, published is
    // not read and may be null.
    std::optional<Kind> error;
    const char* published;  // relative; the name the copy appears under
};

const CopyCase copyCases[] = {
    {"NewFolderIsMade",
     {},
     "Videos/Velora/clip.mp4",
     ExistingFile::KeepBoth,
     {},
     "Videos/Velora/clip.mp4"},
    {"TakenNameIsKeptBeside",
     [](const QString&, const QString& root) {
         // Both the asked name and the first numbered one are taken, so the search has to go on:
         // "clip.mp4", then "clip (2).mp4", then the free "clip (3).mp4".
         writeAll(root + "/clip.mp4", "older");
         writeAll(root + "/clip (2).mp4", "older too");
     },
     "clip.mp4",
     ExistingFile::KeepBoth,
     {},
     "clip (3).mp4"},
    {"TakenNameIsReplacedWhenAsked",
     [](const QString&, const QString& root) { writeAll(root + "/chosen.mov", "older"); },
     "chosen.mov",
     ExistingFile::Replace,
     {},
     "chosen.mov"},
    {"TheSourceItselfIsRefused", {}, "SOURCE", ExistingFile::Replace, Kind::SameFile, nullptr},
    {"MissingSourceIsRefused", [](const QString& source, const QString&) { QFile::remove(source); },
     "copy.mp4", ExistingFile::KeepBoth, Kind::SourceUnreadable, nullptr},
    {"FolderThatCannotExistIsRefused",
     [](const QString&, const QString& root) { writeAll(root + "/plainfile", "x"); },
     "plainfile/Velora/clip.mp4", ExistingFile::KeepBoth, Kind::FolderUnavailable, nullptr},
};

class AtomicFileCopyTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(AtomicFileCopyTest, CopiesWholeOrNotAtAll) {
    const CopyCase& c = GetParam();
    ScratchDir scratch;
    const QString root = QString::fromStdString(scratch.path());
    const QString source = root + QStringLiteral("/source/movie.mp4");
    QDir().mkpath(root + QStringLiteral("/source"));
    // Three and a bit buffers' worth, so the copy loop turns several times.
    QByteArray content(3 * 1024 * 1024 + 123, Qt::Uninitialized);
    // Fills whole 32-bit values: 3145851 / 4 gives 786462 of them, or 3145848 bytes, and the last
    // 3 bytes stay as allocated. That does not matter, because the checks compare with this same
    // array and not with a known pattern.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
    writeAll(source, content);
    if (c.setUp) {
        c.setUp(source, root);
    }
    // Taken after setUp, since the missing-source row deletes the file there. The checks on the
    // source are then skipped.
    const bool sourceExists = QFileInfo::exists(source);
    const QDateTime sourceModified = QFileInfo(source).lastModified();
    // The marker stands for the absolute source path, which is known only once the scratch folder
    // exists. Other destinations are joined to the root.
    const QString destination = QLatin1String(c.destination) == QLatin1String("SOURCE")
                                    ? source
                                    : root + QLatin1Char('/') + QLatin1String(c.destination);

    const auto result = copyFileAtomically(source, destination, c.existing);

    if (c.error) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->kind, *c.error);
        EXPECT_FALSE(result.error->localizedDescription.isEmpty());
        // A failed copy must not name a path, so a caller cannot take a partial result for a
        // finished one.
        EXPECT_TRUE(result.path.isEmpty());
    } else {
        // The streamed text is evaluated only when the assertion fails, so the error is not
        // dereferenced after a success.
        ASSERT_TRUE(result.ok()) << result.error->localizedDescription.toStdString();
        EXPECT_EQ(result.path, root + QLatin1Char('/') + QLatin1String(c.published));
        EXPECT_EQ(readAll(result.path), content);
    }
    if (sourceExists) {
        EXPECT_EQ(readAll(source), content) << "the source is only read";
        EXPECT_EQ(QFileInfo(source).lastModified(), sourceModified);
    }
    // Runs for successes and failures alike. QDir::Hidden is needed because names that begin with
    // a dot are otherwise left out on Unix, and the check would pass without looking. A folder
    // that does not exist gives an empty list.
    const QStringList leftovers =
        QDir(QFileInfo(destination).absolutePath())
            .entryList({QStringLiteral(".velora-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileCopyTest, ::testing::ValuesIn(copyCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
