// The URL opener: https pages only, existing files and folders, mail drafts when a mail client is
// there; what it hands the desktop.

#include "platform/services/UrlOpener.h"

#include "RecordingDesktop.h"

#include "ClipReader.h"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

using velora::fixtures::ScratchDir;
using velora::platform::MailDraft;
using velora::platform::UrlOpener;
using velora::testing::DesktopRecord;
using velora::testing::recordingDesktop;

struct PageCase {
    const char* text;
    bool opens;
};

const PageCase pageCases[] = {
    {"https://velora.example/apps", true},
    {"HTTPS://Apps.Example.org/developer?id=42", true},
    {"http://velora.example/apps", false},
    {"ftp://velora.example/apps", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"https://", false},
    {"https:///no-host", false},
    {"velora.example/apps", false},
    {"not a url", false},
    {"", false},
};

class WebPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(WebPageTest, OnlyHttpsPagesWithAHostAreOpened) {
    auto record = std::make_shared<DesktopRecord>();
    const UrlOpener opener(recordingDesktop(record));
    // Strict parsing turns malformed text into an invalid URL where the default mode would try to
    // repair it.
    const QUrl url(QString::fromUtf8(GetParam().text), QUrl::StrictMode);
    EXPECT_EQ(opener.openWebPage(url), GetParam().opens);
    if (GetParam().opens) {
        ASSERT_EQ(record->opened.size(), 1);
        EXPECT_EQ(record->opened.front(), url);
    } else {
        // The message is evaluated only when the expectation fails, and then the list has a first
        // entry.
        EXPECT_TRUE(record->opened.isEmpty()) << record->opened.front().toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Addresses, WebPageTest, ::testing::ValuesIn(pageCases));

TEST(UrlOpenerTest, FilesOpenAndShowOnlyWhenTheyExist) {
    ScratchDir scratch;
    const QString movie = QString::fromStdString(scratch.file("movie.mp4"));
    QFile file(movie);
    // Opening for writing creates the file; its existence is what counts here, so it stays empty.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto record = std::make_shared<DesktopRecord>();
    const UrlOpener opener(recordingDesktop(record));

    EXPECT_TRUE(opener.openFile(movie));
    EXPECT_TRUE(opener.showInFolder(movie));
    EXPECT_EQ(record->opened, QList<QUrl>{QUrl::fromLocalFile(movie)});
    EXPECT_EQ(record->revealed, QList<QString>{movie});

    record->canReveal = false;  // no file manager that selects files: its folder opens
    EXPECT_TRUE(opener.showInFolder(movie));
    // The earlier openFile() call is still recorded in front, so the folder is looked for at the
    // back.
    EXPECT_EQ(record->opened.back(), QUrl::fromLocalFile(QString::fromStdString(scratch.path())));

    // Revealing is still off, so a folder opened for the missing file would show up in this list
    // too.
    record->opened.clear();
    const QString gone = QString::fromStdString(scratch.file("gone.mp4"));
    EXPECT_FALSE(opener.openFile(gone));
    EXPECT_FALSE(opener.showInFolder(gone));
    EXPECT_FALSE(opener.openFile(QString::fromStdString(scratch.path()))) << "a folder is no file";
    EXPECT_TRUE(record->opened.isEmpty());
}

TEST(UrlOpenerTest, AMailDraftBecomesAMailtoLinkWhenAMailClientIsThere) {
    auto record = std::make_shared<DesktopRecord>();
    const UrlOpener opener(recordingDesktop(record));
    // The texts hold a space, an ampersand, a plus sign and a line break, which have to survive
    // being put into a query.
    const MailDraft draft{QStringLiteral("friend@example.org"), QStringLiteral("A video & more"),
                          QStringLiteral("Line one+two\nLine two")};
    ASSERT_TRUE(opener.canSendMail());
    ASSERT_TRUE(opener.composeMail(draft));
    ASSERT_EQ(record->opened.size(), 1);
    const QUrl mail = record->opened.front();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), draft.to);
    const QString encoded = mail.toString(QUrl::FullyEncoded);
    EXPECT_FALSE(encoded.contains(QLatin1Char(' ')));
    // A bare ampersand would end the subject after "A video ", so it must be written as %26, and
    // spaces as %20.
    EXPECT_TRUE(encoded.contains(QStringLiteral("subject=A%20video%20%26%20more")))
        << encoded.toStdString();
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), draft.subject);
    // QUrlQuery leaves a plus sign as it is, so "one+two" has to come back unchanged and not as
    // "one two".
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), draft.body);

    // The opener is the one built above: it has to notice the change at the next call, and a
    // refused draft must not reach the desktop.
    record->hasMailHandler = false;
    EXPECT_FALSE(opener.canSendMail());
    EXPECT_FALSE(opener.composeMail(draft));
    EXPECT_EQ(record->opened.size(), 1);
}

}  // namespace
