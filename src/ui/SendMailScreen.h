#pragma once
// The send-mail screen: a mail handed over by a command, edited and sent through the SMTP server of
// the mail settings (STARTTLS, or TLS from the start), with the status of each step.
#include "Screen.h"
#include "publish/Mail.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;

namespace kestrova::ui {

class SendMailScreen : public Screen {
    Q_OBJECT
  public:
    explicit SendMailScreen(MainWindow& shell);
    QString caption() const override;

    /// The mail to show (its sender from the settings when it has none).
    void setDraft(const publish::MailDraft& draft);
    /// "Send Email".
    void send();
    /// "Return": the settings kept (never the password), back to the screen that opened it.
    void returnBack();
    /// The screen to go back to ("Internet" by default).
    ScreenFactory returnTo;

    QStringList status() const;

  private:
    publish::MailSettings settings();
    void addAttachment();
    void removeAttachments();

    QLineEdit *from_, *to_, *bcc_, *subject_, *server_, *user_, *password_;
    QSpinBox* port_;
    QPlainTextEdit* text_;
    QListWidget *attachments_, *status_;
    QCheckBox *remote_, *authorisation_, *ssl_;
};

/// Sends a draft: the draft handed to the PC's mail program when the administration setting "chkMAPI" is
/// 1, else shown on the send-mail screen, which goes back to the screen `returnTo`.
void emailSend(MainWindow& shell, const publish::MailDraft& draft, ScreenFactory returnTo);

}  // namespace kestrova::ui
