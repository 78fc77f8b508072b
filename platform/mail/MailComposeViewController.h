#pragma once
// The mail composer: a sheet showing recipients, subject and body, all editable. Send hands
// the edited message to the desktop's mail client; Cancel closes. The delegate learns which,
// and dismisses the sheet. GUI thread only.

#include "ui/ViewController.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace velora::platform {

class MailComposeViewController;
class UrlOpener;
struct MailDraft;

enum class MailComposeResult { cancelled = 0, sent = 2 };

class MailComposeViewControllerDelegate {
  public:
    // The composer closed: Cancel, or Send once the mail client has the message. The delegate
    // dismisses it.
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController& controller,
                                                          MailComposeResult result) = 0;

  protected:
    virtual ~MailComposeViewControllerDelegate() = default;
};

class MailComposeViewController : public ui::ViewController {
    Q_OBJECT

  public:
    // Send goes through `opener`'s mail client.
    explicit MailComposeViewController(const UrlOpener& opener, QWidget* parent = nullptr);

    // Without a delegate the composer dismisses itself when it finishes.
    MailComposeViewControllerDelegate* mailComposeDelegate = nullptr;

    // The prepared message; may be set before or after the view loads.
    void setSubject(const QString& subject);
    void setMessageBody(const QString& body, bool isHTML);
    void setToRecipients(const QStringList& recipients);
    QString subject() const { return subject_; }
    QString messageBody() const { return messageBody_; }
    bool isMessageBodyHTML() const { return isHTML_; }
    QStringList toRecipients() const { return toRecipients_; }

    // The message as the user has edited it: recipients separated by commas, the body as plain
    // text (what a mailto: link carries).
    MailDraft editedMessage() const;

    // Send: hands the edited message to the mail client; stays open with the reason when the
    // mail client did not take it, so nothing the user wrote is lost.
    void sendClick(QWidget* sender);
    void cancelClick(QWidget* sender);

    QPointer<QLineEdit> toField;
    QPointer<QLineEdit> subjectField;
    QPointer<QTextEdit> bodyView;
    QPointer<QPushButton> sendBtn;
    QPointer<QPushButton> cancelBtn;
    QPointer<QLabel> titleLbl;
    QPointer<QLabel> problemLbl;  // why Send did not go through

  protected:
    void viewDidLoad() override;

  private:
    QWidget* buildTopBar();
    QWidget* buildField(const QString& caption, QLineEdit* field);
    void showMessage();
    void finish(MailComposeResult result);

    const UrlOpener& opener_;
    QString subject_;
    QString messageBody_;
    bool isHTML_ = false;
    QStringList toRecipients_;
};

}  // namespace velora::platform
