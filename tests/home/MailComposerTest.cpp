// The composer sheet and the mailto: link it hands to the desktop's mail client: the prepared
// message is shown, the user's edits are what is sent, a mail client that refuses keeps the sheet
// open, and the link carries any text intact.

#include "TestDoubles.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/services/UrlOpener.h"
#include "ui/Animation.h"
#include "ui/MainWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using velora::platform::MailComposeResult;
using velora::platform::MailComposeViewController;
using velora::platform::MailComposeViewControllerDelegate;
using velora::testing::DesktopLinks;

// The fields of a mailto: link as a mail client reads them.
struct Mailto {
    // All recipients in one string, separated by commas as in the link's path.
    QString to;
    QString subject;
    QString body;
};

// Decodes fully, so percent escapes come back as characters: "2%2B3" reads as "2+3". QUrlQuery
// leaves a bare plus sign as a plus and not a space. A missing field reads as empty.
Mailto readMailto(const QUrl& link) {
    const QUrlQuery query(link);
    return {link.path(QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)};
}

const QString htmlBody = QStringLiteral(
    "<html><body><p>Hello<br>there<br><b>DIAGNOSTICS</b><br>App Name : Velora</p>\n</body>\n"
    "</html>");

class RecordingDelegate : public MailComposeViewControllerDelegate {
  public:
    // Closing the sheet is done here, in the delegate. The result is stored first, so nothing
    // depends on the controller once it has been dismissed.
    void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller,
                                                  MailComposeResult result) override {
        results.push_back(result);
        controller.dismissViewController(false);
    }
    std::vector<MailComposeResult> results;
};

class MailComposerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        velora::ui::setAnimationsInstant(true);
        window_.setRootViewController(new velora::ui::ViewController);
        window_.show();
        // The message is filled in before the sheet is presented. The assertion on presenting
        // matters because gtest skips the test body after a fatal failure in SetUp().
        composer_ = new MailComposeViewController(opener_);
        composer_->mailComposeDelegate = &delegate_;
        composer_->setSubject(QStringLiteral("Velora 1.0.0 Build 3"));
        composer_->setMessageBody(htmlBody, true);
        composer_->setToRecipients({QStringLiteral("feedback@velora.example")});
        ASSERT_TRUE(window_.rootViewController()->presentViewController(composer_, true));
    }
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    std::shared_ptr<DesktopLinks> links_ = std::make_shared<DesktopLinks>();
    velora::platform::UrlOpener opener_{velora::testing::linkRecordingDesktop(links_)};
    RecordingDelegate delegate_;
    velora::ui::MainWindow window_;
    // A plain pointer to the presented sheet. The tests don't touch it after a send or cancel that
    // closes the sheet, since it may be gone by then.
    MailComposeViewController* composer_ = nullptr;
};

TEST_F(MailComposerTest, ShowsThePreparedMessageAndSendsTheEditedOne) {
    EXPECT_EQ(composer_->toField->text(), QStringLiteral("feedback@velora.example"));
    EXPECT_EQ(composer_->subjectField->text(), QStringLiteral("Velora 1.0.0 Build 3"));
    EXPECT_EQ(composer_->titleLbl->text(), QStringLiteral("Velora 1.0.0 Build 3"));
    EXPECT_TRUE(composer_->bodyView->isVisible());
    EXPECT_FALSE(composer_->bodyView->isReadOnly());
    // Brings the line breaks made from <br> to a plain newline, so the comparison doesn't depend
    // on which character the editor uses for them.
    EXPECT_EQ(composer_->bodyView->toPlainText().replace(QChar::LineSeparator, '\n'),
              QStringLiteral("Hello\nthere\nDIAGNOSTICS\nApp Name : Velora"));
    EXPECT_EQ(composer_->messageBody(), htmlBody) << "kept as given";

    composer_->subjectField->setText(QStringLiteral("Speed button stuck"));
    // Despite its name, this cursor is moved to the start, so the typed words land in front of
    // "Hello".
    QTextCursor end = composer_->bodyView->textCursor();
    end.movePosition(QTextCursor::Start);
    composer_->bodyView->setTextCursor(end);
    QTest::keyClicks(composer_->bodyView, QStringLiteral("It froze. "));
    composer_->toField->setText(QStringLiteral("feedback@velora.example; me@home.example"));
    QTest::mouseClick(composer_->sendBtn, Qt::LeftButton);

    ASSERT_EQ(links_->opened.size(), 1);
    EXPECT_EQ(links_->opened.front().scheme(), QStringLiteral("mailto"));
    const Mailto sent = readMailto(links_->opened.front());
    EXPECT_EQ(sent.to, QStringLiteral("feedback@velora.example,me@home.example"));
    EXPECT_EQ(sent.subject, QStringLiteral("Speed button stuck"));
    // The body goes out as the plain text seen in the editor, typed words included, and not as the
    // HTML that was set.
    EXPECT_EQ(sent.body, QStringLiteral("It froze. Hello\nthere\nDIAGNOSTICS\nApp Name : Velora"));
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::sent});
    EXPECT_EQ(window_.topViewController(), window_.rootViewController());
}

TEST_F(MailComposerTest, CancelSendsNothing) {
    QTest::mouseClick(composer_->cancelBtn, Qt::LeftButton);
    EXPECT_TRUE(links_->opened.empty());
    // Cancelling is reported to the delegate too, and it is the delegate's dismissal that brings
    // the root screen back.
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::cancelled});
    EXPECT_EQ(window_.topViewController(), window_.rootViewController());
}

TEST_F(MailComposerTest, ARefusedMessageStaysInTheComposer) {
    links_->opens = false;
    composer_->subjectField->setText(QStringLiteral("my words"));
    QTest::mouseClick(composer_->sendBtn, Qt::LeftButton);
    // The attempt is recorded even though the desktop refuses it. As no result reaches the
    // delegate, nothing dismisses the sheet, and the user's text stays there to try again.
    EXPECT_EQ(links_->opened.size(), 1);
    EXPECT_TRUE(delegate_.results.empty());
    EXPECT_EQ(window_.topViewController(), composer_);
    EXPECT_TRUE(composer_->problemLbl->isVisible());
    EXPECT_EQ(composer_->subjectField->text(), QStringLiteral("my words"));
}

// name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct LinkCase {
    const char* name;
    QString to;
    QString subject;
    QString body;
};

// Names the case in test listings.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class MailtoLinkTest : public MailComposerTest, public ::testing::WithParamInterface<LinkCase> {};

// What the user leaves in the composer reaches the mail client unchanged.
TEST_P(MailtoLinkTest, CarriesTheMessageIntact) {
    const LinkCase& c = GetParam();
    composer_->toField->setText(c.to);
    composer_->subjectField->setText(c.subject);
    // Replaces the HTML set in SetUp(), so the body sent is exactly this case's text.
    composer_->bodyView->setPlainText(c.body);
    QTest::mouseClick(composer_->sendBtn, Qt::LeftButton);
    ASSERT_EQ(links_->opened.size(), 1);
    const QUrl link = links_->opened.front();
    ASSERT_TRUE(link.isValid()) << link.errorString().toStdString();
    // A raw space or newline has no place in an encoded link; both must appear as percent escapes.
    // The comparisons below then show that they decode to the same text.
    EXPECT_FALSE(link.toEncoded().contains(' '));
    EXPECT_FALSE(link.toEncoded().contains('\n'));
    const Mailto sent = readMailto(link);
    EXPECT_EQ(sent.to, c.to);
    EXPECT_EQ(sent.subject, c.subject);
    EXPECT_EQ(sent.body, c.body);
}

// Each row would break a link joined without escaping. In "A&B = C+D #1 ?" a bare & would end the
// subject after "A", and a bare # would start the fragment. The "lines" row has a blank line that
// must survive, and "unicode" needs multi-byte escapes.
INSTANTIATE_TEST_SUITE_P(
    Messages, MailtoLinkTest,
    ::testing::Values(LinkCase{"plain", "feedback@velora.example", "Velora 1.0 Build 1", "Hello"},
                      LinkCase{"delimiters", "a@b.example", "A&B = C+D #1 ?",
                               "x=1&y=2+3 #frag 100% sure?"},
                      LinkCase{"lines", "a@b.example", "Lines", "one\ntwo\n\nfour"},
                      LinkCase{"unicode", "a@b.example", "Vidéo ★ 速度", "Grüße — ünïcödé ✓"}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

}  // namespace
