/*
 * Holds a prepared message, shows it in editable fields, and turns what the user leaves there into
 * a plain-text draft for the mail client. The setters store their values and showMessage copies
 * them into the widgets, either at once or when viewDidLoad has built them. From then on the
 * widgets hold the current text, and edits are not written back to the stored values. Send and
 * Cancel both end in finish, which tells the delegate or, without one, dismisses the sheet; a Send
 * that the opener refuses does not get that far.
 */
#include "platform/mail/MailComposeViewController.h"

#include "platform/services/UrlOpener.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velora::platform {
namespace {

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ui::theme::separator.name()));
    return line;
}

// "a@x, b@y; c@z" as "a@x,b@y,c@z", the list form of a mailto: link.
QString recipientList(const QString& text) {
    // Static, so the pattern is compiled once and not on every call.
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList recipients;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only parts of zero length. In "a@x, ,b@y" the middle part is a
        // space, so it has to be trimmed before it can be recognised as empty.
        if (!part.trimmed().isEmpty()) {
            recipients.append(part.trimmed());
        }
    }
    return recipients.join(QLatin1Char(','));
}

QString plainText(const QTextDocument& document) {
    // QTextDocument keeps <br> as U+2028 inside a paragraph; a mail body wants line breaks.
    QString text = document.toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

MailComposeViewController::MailComposeViewController(const UrlOpener& opener, QWidget* parent)
    : ViewController(parent), opener_(opener) {}

// Like the other two setters, this refills all the fields and not just its own. Once the view is
// loaded, a call replaces whatever the user has typed in recipients, subject and body.
void MailComposeViewController::setSubject(const QString& subject) {
    subject_ = subject;
    showMessage();
}

void MailComposeViewController::setMessageBody(const QString& body, bool isHTML) {
    messageBody_ = body;
    isHTML_ = isHTML;
    showMessage();
}

void MailComposeViewController::setToRecipients(const QStringList& recipients) {
    toRecipients_ = recipients;
    showMessage();
}

void MailComposeViewController::viewDidLoad() {
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("mailComposer"));
    setStyleSheet(QStringLiteral("#mailComposer { background: %1; }"
                                 "QLineEdit, QTextEdit { background: transparent; border: none; "
                                 "color: %2; selection-background-color: %3; }")
                      .arg(ui::theme::surface.name(), ui::theme::primaryText.name(),
                           ui::theme::highlight.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Built first because it creates titleLbl, which the subject handler connected below writes
    // to.
    column->addWidget(buildTopBar());
    column->addWidget(separator(this));

    toField = new QLineEdit(this);
    subjectField = new QLineEdit(this);
    column->addWidget(buildField(QStringLiteral("To:"), toField));
    column->addWidget(separator(this));
    column->addWidget(buildField(QStringLiteral("Subject:"), subjectField));
    column->addWidget(separator(this));

    bodyView = new QTextEdit(this);
    bodyView->setAcceptRichText(true);
    bodyView->document()->setDocumentMargin(18);
    column->addWidget(bodyView, 1);

    problemLbl = new QLabel(this);
    problemLbl->setWordWrap(true);
    problemLbl->setContentsMargins(18, 10, 18, 14);
    problemLbl->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(ui::theme::destructive.name()));
    problemLbl->hide();
    column->addWidget(problemLbl);

    // Connected before showMessage runs, so the prepared subject reaches the title as well as
    // later typing. A subject that is empty or only spaces shows "New Message".
    connect(subjectField, &QLineEdit::textChanged, this, [this](const QString& text) {
        titleLbl->setText(text.trimmed().isEmpty() ? QStringLiteral("New Message") : text);
    });
    showMessage();
}

QWidget* MailComposeViewController::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(60);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 8, 14, 8);
    row->setSpacing(8);
    cancelBtn = new QPushButton(QStringLiteral("Cancel"), bar);
    cancelBtn->setProperty("role", "plain");
    cancelBtn->setCursor(Qt::PointingHandCursor);
    titleLbl = new QLabel(QStringLiteral("New Message"), bar);
    titleLbl->setProperty("role", "title");
    titleLbl->setAlignment(Qt::AlignCenter);
    titleLbl->setMinimumWidth(0);
    // With an ignored width hint and no minimum, a long subject is cut off in the title and does
    // not widen the sheet or push the buttons out.
    titleLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    sendBtn = new QPushButton(QStringLiteral("Send"), bar);
    sendBtn->setProperty("role", "primary");
    sendBtn->setCursor(Qt::PointingHandCursor);
    sendBtn->setFixedWidth(82);
    row->addWidget(cancelBtn);
    row->addWidget(titleLbl, 1);
    row->addWidget(sendBtn);
    connect(cancelBtn, &QPushButton::clicked, this, [this] { cancelClick(cancelBtn); });
    connect(sendBtn, &QPushButton::clicked, this, [this] { sendClick(sendBtn); });
    return bar;
}

QWidget* MailComposeViewController::buildField(const QString& caption, QLineEdit* field) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(18, 10, 18, 10);
    row->setSpacing(8);
    auto* label = new QLabel(caption, box);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::theme::secondaryText.name()));
    row->addWidget(label);
    row->addWidget(field, 1);
    return box;
}

// Puts the prepared message into the fields (once they exist).
void MailComposeViewController::showMessage() {
    // Before the view is loaded the widget pointers are null. The values wait in the members until
    // viewDidLoad calls this again.
    if (!isViewLoaded()) {
        return;
    }
    // The space after each comma is for reading only; recipientList trims it off when the field is
    // read back.
    toField->setText(toRecipients_.join(QStringLiteral(", ")));
    subjectField->setText(subject_);
    if (isHTML_) {
        bodyView->setHtml(messageBody_);
    } else {
        bodyView->setPlainText(messageBody_);
    }
}

MailDraft MailComposeViewController::editedMessage() const {
    if (isViewLoaded()) {
        return {recipientList(toField->text()), subjectField->text(),
                plainText(*bodyView->document())};
    }
    // Without widgets the draft comes from the stored values. The body still goes through a
    // temporary document, so HTML is reduced to text just as the body view would do it:
    // "<b>Hi</b>" gives "Hi". The recipients are joined as they were set, without the splitting
    // and trimming done for typed text.
    QTextDocument prepared;
    if (isHTML_) {
        prepared.setHtml(messageBody_);
    } else {
        prepared.setPlainText(messageBody_);
    }
    return {toRecipients_.join(QLatin1Char(',')), subject_, plainText(prepared)};
}

void MailComposeViewController::sendClick(QWidget* /*sender*/) {
    if (!opener_.composeMail(editedMessage())) {
        // The label is missing while the view is not loaded. A refused message then ends here with
        // nothing shown, and the delegate is not called.
        if (!problemLbl) {
            return;
        }
        problemLbl->setText(
            QStringLiteral("Your mail program did not take the message. Check that one is set "
                           "up for e-mail links, then try again."));
        problemLbl->show();
        return;
    }
    // Here "sent" means that the opener accepted the draft, not that the mail has left the
    // machine.
    finish(MailComposeResult::sent);
}

void MailComposeViewController::cancelClick(QWidget* /*sender*/) {
    finish(MailComposeResult::cancelled);
}

// With a delegate set, this does not dismiss the sheet: that is left to the delegate, which gets
// the controller for the purpose.
void MailComposeViewController::finish(MailComposeResult result) {
    if (mailComposeDelegate != nullptr) {
        mailComposeDelegate->mailComposeControllerDidFinishWithResult(*this, result);
    } else {
        dismissViewController(true);
    }
}

}  // namespace velora::platform
