// The share sheet on a real widget: each row does what it says with the movie file, through the
// services it was given; a cancel does nothing.

#include "platform/services/ShareSheet.h"

#include "platform/services/ShareSheetRow.h"
#include "platform/services/UrlOpener.h"
#include "ui/Animation.h"

#include "RecordingDesktop.h"

#include "ClipMaker.h"
#include "ClipReader.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using velora::fixtures::ClipSpec;
using velora::fixtures::makeClip;
using velora::fixtures::ScratchDir;
using velora::platform::ShareSheet;
using velora::platform::UrlOpener;
using velora::testing::DesktopRecord;
using velora::testing::recordingDesktop;
using Activity = ShareSheet::Activity;

// A file that cannot be opened reads as an empty array, just like an empty file, so a comparison
// proves something only when one side is known to have content.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test one real movie, a visible host widget and a recorded desktop in place of the
// real one. A test calls openSheet(), acts through tap() or on the sheet itself, then calls
// expectClosedWith(), which leaves outcome_ filled for further checks.
class ShareSheetTest : public ::testing::Test {
  protected:
    // The animation switch and the clipboard outlive a single test: the first is turned back in
    // the destructor, and the second is emptied here so that text found later was put there by
    // this test.
    ShareSheetTest() {
        velora::ui::setAnimationsInstant(true);
        ClipSpec spec;
        spec.durationSeconds = 1.0;
        makeClip(scratch_.file("SpeedVideo.m4v"), spec);
        host_.resize(390, 844);
        host_.show();
        QGuiApplication::clipboard()->clear();
    }
    ~ShareSheetTest() override { velora::ui::setAnimationsInstant(false); }

    QString movie() const { return QString::fromStdString(scratch_.file("SpeedVideo.m4v")); }

    // Replaces the save dialog with a function that notes the suggested path and answers with
    // chosenPath_. The answer is read when the sheet asks, so a test may change it while the sheet
    // is open. outcome_ is not cleared here: a test that opens a second sheet and waits for its
    // result must reset it first.
    ShareSheet* openSheet() {
        sheet_ = new ShareSheet(QUrl::fromLocalFile(movie()),
                                {&opener_,
                                 [this](QWidget*, const QString& suggested) {
                                     suggestedPath_ = suggested;
                                     return chosenPath_;
                                 }},
                                &host_);
        // The outcome is copied into the fixture because it is read after the sheet has been
        // deleted.
        sheet_->setCompletionWithItemsHandler(
            [this](const ShareSheet::Outcome& outcome) { outcome_ = outcome; });
        sheet_->present(false);
        return sheet_;
    }

    void tap(Activity activity) {
        // A sheet has no row for an activity it does not offer, and the click needs a real widget.
        ASSERT_NE(sheet_->row(activity), nullptr);
        QTest::mouseClick(sheet_->row(activity), Qt::LeftButton);
    }

    // The sheet reported, closed and went away.
    void expectClosedWith(std::optional<Activity> activity) {
        // The wait processes events, so the outcome may come during the tap or some time after it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome_.has_value(); }, 20000));
        EXPECT_EQ(outcome_->activity, activity);
        // When the outcome is already there, the wait returns without running any events. A
        // deletion requested with deleteLater would then still be pending, so it is carried out
        // here before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet_.isNull());
    }

    ScratchDir scratch_;
    // Shared with the opener's desktop, so a test can read what was asked of it and also change
    // what it offers after the opener has been built.
    std::shared_ptr<DesktopRecord> record_ = std::make_shared<DesktopRecord>();
    // Built from record_, so it has to be declared after it.
    UrlOpener opener_{recordingDesktop(record_)};
    // Destroyed before opener_, whose address is given to the sheets shown over this widget.
    QWidget host_;
    // Becomes null by itself when the sheet is deleted, which is how expectClosedWith() sees that
    // it went away.
    QPointer<ShareSheet> sheet_;
    QString chosenPath_;
    QString suggestedPath_;
    // Stays empty until the completion handler has run, so it also tells whether the sheet is
    // still undecided.
    std::optional<ShareSheet::Outcome> outcome_;
};

// One row of the sheet with its own check. The name becomes part of the test's name, where
// GoogleTest allows only letters, digits and underscores.
struct ActivityCase {
    const char* name;
    Activity activity;
    // Checks what the activity did; gets the test (for the movie, the record and the scratch).
    std::function<void(ShareSheetTest&)> check;
};

// Makes the protected fixture members public, because the checks below are free lambdas and not
// members of the fixture.
class ShareActivityTest : public ShareSheetTest,
                          public ::testing::WithParamInterface<ActivityCase> {
  public:
    using ShareSheetTest::chosenPath_;
    using ShareSheetTest::movie;
    using ShareSheetTest::record_;
    using ShareSheetTest::scratch_;
    using ShareSheetTest::suggestedPath_;
};

const ActivityCase activityCases[] = {
    {"ShowInFolder", Activity::ShowInFolder,
     [](ShareSheetTest& t) {
         // The cast holds because the checks are called only from the parameterised test, whose
         // object is a ShareActivityTest.
         auto& test = static_cast<ShareActivityTest&>(t);
         // Comparing the whole list also proves that the file was revealed exactly once.
         EXPECT_EQ(test.record_->revealed, QList<QString>{test.movie()});
     }},
    {"SaveCopy", Activity::SaveCopy,
     [](ShareSheetTest& t) {
         auto& test = static_cast<ShareActivityTest&>(t);
         EXPECT_TRUE(test.suggestedPath_.endsWith(QStringLiteral(".m4v")));
         EXPECT_EQ(readAll(test.chosenPath_), readAll(test.movie()));
     }},
    {"CopyPath", Activity::CopyPath,
     [](ShareSheetTest& t) {
         auto& test = static_cast<ShareActivityTest&>(t);
         EXPECT_EQ(QGuiApplication::clipboard()->text(), test.movie());
         EXPECT_TRUE(test.record_->opened.isEmpty());
     }},
    {"OpenInPlayer", Activity::OpenInPlayer,
     [](ShareSheetTest& t) {
         auto& test = static_cast<ShareActivityTest&>(t);
         EXPECT_EQ(test.record_->opened, QList<QUrl>{QUrl::fromLocalFile(test.movie())});
     }},
    {"SendByMail", Activity::SendByMail,
     [](ShareSheetTest& t) {
         auto& test = static_cast<ShareActivityTest&>(t);
         ASSERT_EQ(test.record_->opened.size(), 1);
         const QUrl mail = test.record_->opened.front();
         EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
         // A missing subject also reads as an empty value, so this covers both a missing and a
         // blank one.
         EXPECT_FALSE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject")).isEmpty());
         EXPECT_EQ(QGuiApplication::clipboard()->text(), test.movie())
             << "the path is ready to attach";
     }},
};

TEST_P(ShareActivityTest, TheRowDoesWhatItSaysAndTheSheetCloses) {
    // Set for each activity, though it is used only when the sheet asks where to save.
    chosenPath_ = QString::fromStdString(scratch_.file("Desktop/copy of my video.m4v"));
    // Taken before the sheet opens, to compare with the file once the activity is done.
    const QByteArray original = readAll(movie());
    openSheet();
    EXPECT_TRUE(sheet_->isVisible());
    EXPECT_EQ(sheet_->geometry(), host_.rect()) << "covers the screen it is shown over";
    tap(GetParam().activity);
    expectClosedWith(GetParam().activity);
    EXPECT_TRUE(outcome_->completed);
    EXPECT_FALSE(outcome_->message.isEmpty());
    // Runs when the sheet is already gone, so a check can look only at the fixture's state, the
    // clipboard and the files.
    GetParam().check(*this);
    EXPECT_EQ(readAll(movie()), original) << "sharing never changes the movie";
}

// Without the name function the cases would be listed by their index instead of by activity.
INSTANTIATE_TEST_SUITE_P(Activities, ShareActivityTest, ::testing::ValuesIn(activityCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ShareSheetTest, MailIsOfferedOnlyWithAMailClient) {
    openSheet();
    // List equality takes order into account, so this also fixes the order of the rows.
    EXPECT_EQ(sheet_->activities(),
              (QList<Activity>{Activity::ShowInFolder, Activity::SaveCopy, Activity::CopyPath,
                               Activity::OpenInPlayer, Activity::SendByMail}));
    sheet_->cancel();
    expectClosedWith(std::nullopt);

    // The change is made on the shared record before the second sheet is built; the opener stays
    // the same one.
    record_->hasMailHandler = false;
    outcome_.reset();
    openSheet();
    EXPECT_EQ(sheet_->row(Activity::SendByMail), nullptr);
    EXPECT_EQ(sheet_->activities().size(), 4);
}

TEST_F(ShareSheetTest, TappingTheDimmedScreenOrEscapeCancels) {
    openSheet();
    // Half of the 390 pixel width and 40 pixels from the top, which is above the card.
    QTest::mouseClick(sheet_, Qt::LeftButton, {}, QPoint(195, 40));
    expectClosedWith(std::nullopt);
    EXPECT_FALSE(outcome_->completed);
    EXPECT_TRUE(outcome_->message.isEmpty());

    // Otherwise the first sheet's outcome would satisfy the checks on the second one.
    outcome_.reset();
    openSheet();
    // The header, beside the title: part of the card, no row.
    QWidget* card = sheet_->row(Activity::CopyPath)->parentWidget();
    // The point is 30 pixels in from the card's right edge and 50 down, converted to the sheet's
    // coordinates. The click goes to the sheet itself, so the sheet has to tell the card from the
    // dimmed area by position.
    QTest::mouseClick(sheet_, Qt::LeftButton, {},
                      sheet_->mapFromGlobal(card->mapToGlobal(QPoint(card->width() - 30, 50))));
    EXPECT_FALSE(outcome_.has_value()) << "a tap on the card outside the rows keeps it open";
    QTest::keyClick(sheet_, Qt::Key_Escape);
    expectClosedWith(std::nullopt);
    EXPECT_TRUE(record_->opened.isEmpty());
    EXPECT_TRUE(record_->revealed.isEmpty());
    // The clipboard was emptied in the constructor, so empty text means that neither sheet wrote
    // to it.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(ShareSheetTest, SavingACopyKeepsTheSheetWhenTheChoiceIsCancelled) {
    openSheet();
    // An empty answer plays the part of a dismissed save dialog.
    chosenPath_.clear();
    tap(Activity::SaveCopy);
    EXPECT_FALSE(outcome_.has_value());
    EXPECT_TRUE(sheet_->isVisible());

    // A name typed without an extension gets the movie's.
    chosenPath_ = QString::fromStdString(scratch_.file("clip"));
    // The same sheet is used again, which shows that a cancelled choice leaves its rows working.
    tap(Activity::SaveCopy);
    expectClosedWith(Activity::SaveCopy);
    EXPECT_EQ(readAll(chosenPath_ + QStringLiteral(".m4v")), readAll(movie()));
    // The message has to name the file as written, "clip.m4v", and not the "clip" that was typed.
    EXPECT_TRUE(outcome_->message.contains(QStringLiteral("clip.m4v")))
        << outcome_->message.toStdString();
}

}  // namespace
