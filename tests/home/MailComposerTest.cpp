// The composer sheet and the mailto: link it hands to the mail client: the prepared message is
// shown, the user's edits are what is sent, a mail client that refuses keeps the sheet open, and
// the link carries any text intact.

#include "TestDoubles.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/MailHandler.h"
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
using velora::platform::MailMessage;
using velora::platform::mailtoUrl;
using velora::testing::RecordingMailHandler;

const QString htmlBody = QStringLiteral(
    "<html><body><p>Hello<br>there<br><b>DIAGNOSTICS</b><br>App Name : Velora</p>\n</body>\n"
    "</html>");

class RecordingDelegate : public MailComposeViewControllerDelegate {
  public:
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
        composer_ = new MailComposeViewController(mail_);
        composer_->mailComposeDelegate = &delegate_;
        composer_->setSubject(QStringLiteral("Velora 1.0.0 Build 3"));
        composer_->setMessageBody(htmlBody, true);
        composer_->setToRecipients({QStringLiteral("feedback@velora.example")});
        ASSERT_TRUE(window_.rootViewController()->presentViewController(composer_, true));
    }
    void TearDown() override { velora::ui::setAnimationsInstant(false); }

    RecordingMailHandler mail_;
    RecordingDelegate delegate_;
    velora::ui::MainWindow window_;
    MailComposeViewController* composer_ = nullptr;
};

TEST_F(MailComposerTest, ShowsThePreparedMessageAndSendsTheEditedOne) {
    EXPECT_EQ(composer_->toField->text(), QStringLiteral("feedback@velora.example"));
    EXPECT_EQ(composer_->subjectField->text(), QStringLiteral("Velora 1.0.0 Build 3"));
    EXPECT_EQ(composer_->titleLbl->text(), QStringLiteral("Velora 1.0.0 Build 3"));
    EXPECT_TRUE(composer_->bodyView->isVisible());
    EXPECT_FALSE(composer_->bodyView->isReadOnly());
    EXPECT_EQ(composer_->bodyView->toPlainText().replace(QChar::LineSeparator, '\n'),
              QStringLiteral("Hello\nthere\nDIAGNOSTICS\nApp Name : Velora"));
    EXPECT_EQ(composer_->messageBody(), htmlBody) << "kept as given";

    composer_->subjectField->setText(QStringLiteral("Speed button stuck"));
    QTextCursor end = composer_->bodyView->textCursor();
    end.movePosition(QTextCursor::Start);
    composer_->bodyView->setTextCursor(end);
    QTest::keyClicks(composer_->bodyView, QStringLiteral("It froze. "));
    composer_->toField->setText(QStringLiteral("feedback@velora.example; me@home.example"));
    QTest::mouseClick(composer_->sendBtn, Qt::LeftButton);

    ASSERT_EQ(mail_.handed.size(), 1u);
    const MailMessage& sent = mail_.handed.front();
    EXPECT_EQ(sent.toRecipients, QStringList({QStringLiteral("feedback@velora.example"),
                                              QStringLiteral("me@home.example")}));
    EXPECT_EQ(sent.subject, QStringLiteral("Speed button stuck"));
    EXPECT_EQ(sent.body, QStringLiteral("It froze. Hello\nthere\nDIAGNOSTICS\nApp Name : Velora"));
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::sent});
    EXPECT_EQ(window_.topViewController(), window_.rootViewController());
}

TEST_F(MailComposerTest, CancelSendsNothing) {
    QTest::mouseClick(composer_->cancelBtn, Qt::LeftButton);
    EXPECT_TRUE(mail_.handed.empty());
    EXPECT_EQ(delegate_.results, std::vector<MailComposeResult>{MailComposeResult::cancelled});
    EXPECT_EQ(window_.topViewController(), window_.rootViewController());
}

TEST_F(MailComposerTest, ARefusedMessageStaysInTheComposer) {
    mail_.takesMessages = false;
    composer_->subjectField->setText(QStringLiteral("my words"));
    QTest::mouseClick(composer_->sendBtn, Qt::LeftButton);
    EXPECT_EQ(mail_.handed.size(), 1u);
    EXPECT_TRUE(delegate_.results.empty());
    EXPECT_EQ(window_.topViewController(), composer_);
    EXPECT_TRUE(composer_->problemLbl->isVisible());
    EXPECT_EQ(composer_->subjectField->text(), QStringLiteral("my words"));
}

struct LinkCase {
    const char* name;
    MailMessage message;
};

// Names the case in test listings.
void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class MailtoLinkTest : public ::testing::TestWithParam<LinkCase> {};

// The link read back the way a mail client reads it gives the message unchanged (line breaks
// as CR LF).
TEST_P(MailtoLinkTest, CarriesTheMessageIntact) {
    const MailMessage& message = GetParam().message;
    const QUrl link = mailtoUrl(message);
    ASSERT_TRUE(link.isValid()) << link.errorString().toStdString();
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path().split(QLatin1Char(',')), message.toRecipients);
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), message.subject);
    QString body = message.body;
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
    EXPECT_FALSE(link.toEncoded().contains(' '));
    EXPECT_FALSE(link.toEncoded().contains('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MailtoLinkTest,
    ::testing::Values(
        LinkCase{"plain", {{"feedback@velora.example"}, "Velora 1.0 Build 1", "Hello"}},
        LinkCase{"delimiters", {{"a@b.example"}, "A&B = C+D #1 ?", "x=1&y=2+3 #frag 100% sure?"}},
        LinkCase{"lines", {{"a@b.example"}, "Lines", "one\ntwo\n\nfour"}},
        LinkCase{"unicode", {{"a@b.example"}, "Vidéo ★ 速度", "Grüße — ünïcödé ✓"}},
        LinkCase{"twoRecipients", {{"a@b.example", "c@d.example"}, "Two", "body"}}),
    [](const ::testing::TestParamInfo<LinkCase>& param) { return std::string(param.param.name); });

}  // namespace
