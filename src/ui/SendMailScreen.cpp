/*
 * Builds a mail form with sender, recipients, subject, text and attachments, above the server
 * settings and a status list. The form starts from the stored mail settings and the password kept
 * in the run state. emailSend either hands a draft to the PC's mail program or opens this screen,
 * sets returnTo on it and fills it with setDraft. send gathers the fields into a draft and posts
 * it through sendDraft with longer timeouts. returnBack saves the settings shown and goes back to
 * the caller.
 */
#include "SendMailScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "InternetScreen.h"
#include "MainWindow.h"
#include "World.h"
#include "app/TextUtil.h"
#include "events/Administration.h"
#include "platform/Platform.h"
#include "publish/BridgeWebs.h"
#include "publish/Internet.h"

namespace kestrova::ui {

SendMailScreen::SendMailScreen(MainWindow& shell) : Screen(shell, "frmSendMail") {
    setGuideSection("publishing-results");
    // Scaling on resize is off; the grid and box layouts alone size the controls.
    setScalesOnResize(false);
    setWindowTitle(caption());
    // The stored settings fill the sender and server fields once here; settings() reads the fields
    // back when sending or returning.
    const auto s = publish::MailSettings::load(world().settings());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeHeaderLabel());

    auto* grid = new QGridLayout;
    // Adds a label in column 0 and a named line edit in column 1 of the given grid row, and
    // returns the edit.
    auto edit = [&](const char* label, const char* name, int row) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    from_ = edit("From:", "fromEdit", 0);
    from_->setText(q(s.from));
    to_ = edit("To:", "toEdit", 1);
    bcc_ = edit("Bcc:", "bccEdit", 2);
    subject_ = edit("Subject:", "subjectEdit", 3);
    text_ = new QPlainTextEdit;
    text_->setObjectName("textEdit");
    text_->setMaximumHeight(90);
    grid->addWidget(new QLabel("Text:"), 4, 0);
    grid->addWidget(text_, 4, 1);
    attachments_ = new QListWidget;
    attachments_->setObjectName("attachmentsList");
    // Extended selection lets the minus button remove several attachments at once.
    attachments_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    attachments_->setMaximumHeight(90);
    auto* attachButtons = new QVBoxLayout;
    commandButton(attachButtons, "+", "addAttachmentButton", [this] { addAttachment(); });
    commandButton(attachButtons, "-", "removeAttachmentButton", [this] { removeAttachments(); });
    auto* attachRow = new QHBoxLayout;
    attachRow->addWidget(attachments_);
    attachRow->addLayout(attachButtons);
    grid->addWidget(new QLabel("Attachments"), 5, 0);
    grid->addLayout(attachRow, 5, 1);
    layout->addLayout(grid);

    auto* serverBox = new QGroupBox;
    auto* sg = new QGridLayout(serverBox);
    remote_ = new QCheckBox("Remote Server");
    remote_->setObjectName("chkRemoteServer");
    remote_->setChecked(s.remote);
    server_ = new QLineEdit(q(s.server));
    server_->setObjectName("serverEdit");
    server_->setToolTip("'Name or IP of Remote SMTP Server");
    port_ = new QSpinBox;
    port_->setObjectName("portSpin");
    // The spin box keeps the port within 1 to 65535, whatever value the stored settings hold.
    port_->setRange(1, 65535);
    port_->setValue(s.port);
    port_->setToolTip("'Server port (typically 25)");
    authorisation_ = new QCheckBox("Authorisation against a Remote Server");
    authorisation_->setObjectName("chkAuthorisation");
    authorisation_->setChecked(s.authorisation);
    user_ = new QLineEdit(q(s.user));
    user_->setObjectName("userEdit");
    // The password comes from the run state, not from the stored mail settings; send and
    // returnBack write it back there.
    password_ = new QLineEdit(this->shell().run().mailPassword);
    password_->setObjectName("passwordEdit");
    password_->setEchoMode(QLineEdit::Password);
    ssl_ = new QCheckBox("Use SSL");
    ssl_->setObjectName("chkSSL");
    ssl_->setChecked(s.ssl);
    sg->addWidget(remote_, 0, 0);
    sg->addWidget(server_, 0, 1);
    sg->addWidget(port_, 0, 2);
    sg->addWidget(authorisation_, 1, 0);
    sg->addWidget(user_, 1, 1);
    sg->addWidget(password_, 1, 2);
    sg->addWidget(ssl_, 1, 3);
    sg->addWidget(new QLabel("Gmail, Yahoo, NTL use Port 465, AOL uses 587"), 2, 0, 1, 4);
    sg->addWidget(new QLabel("Yahoo, Hotmail, Live, AOL, Gmail require Remote Server + Authorisation"), 3, 0,
                  1, 4);
    sg->addWidget(
        new QLabel("Yahoo, GMail - You must 'Enable Access for less secure apps\" in your security options"),
        4, 0, 1, 4);
    // Server and port show only while Remote Server is checked, and user, password and SSL only
    // while Authorisation is checked. The call below matches the stored state before any toggle.
    auto showServer = [this] {
        for (QWidget* wdg : {static_cast<QWidget*>(server_), static_cast<QWidget*>(port_)})
            wdg->setVisible(remote_->isChecked());
        for (QWidget* wdg :
             {static_cast<QWidget*>(user_), static_cast<QWidget*>(password_), static_cast<QWidget*>(ssl_)})
            wdg->setVisible(authorisation_->isChecked());
    };
    connect(remote_, &QCheckBox::toggled, this, showServer);
    connect(authorisation_, &QCheckBox::toggled, this, showServer);
    showServer();
    layout->addWidget(serverBox);

    status_ = new QListWidget;
    status_->setObjectName("statusList");
    status_->setMaximumHeight(80);
    layout->addWidget(status_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    commandButton(bottom, "Send Email", "sendButton", [this] { send(); });
    commandButton(bottom, "Return", "returnButton", [this] { returnBack(); });
    layout->addLayout(bottom);
    layout->addStretch();
}

QString SendMailScreen::caption() const { return q(world().openEvent().caption()) + " Send Mail"; }

void SendMailScreen::setDraft(const publish::MailDraft& d) {
    // An empty sender keeps the one filled in from the settings. Every other field, and the
    // attachment list, is replaced even when the draft's value is empty.
    if (!d.from.empty()) from_->setText(q(d.from));
    to_->setText(q(d.to));
    bcc_->setText(q(d.bcc));
    subject_->setText(q(d.subject));
    text_->setPlainText(q(d.text));
    attachments_->clear();
    for (const auto& a : d.attachments) attachments_->addItem(q(a.string()));
}

publish::MailSettings SendMailScreen::settings() {
    // Starting from the stored settings keeps any field this screen does not show; the fields
    // shown then override it. The password is not among them.
    auto s = publish::MailSettings::load(world().settings());
    s.from = from_->text().toStdString();
    s.server = server_->text().toStdString();
    s.port = port_->value();
    s.user = user_->text().toStdString();
    s.remote = remote_->isChecked();
    s.authorisation = authorisation_->isChecked();
    s.ssl = ssl_->isChecked();
    return s;
}

QStringList SendMailScreen::status() const {
    QStringList out;
    for (int i = 0; i < status_->count(); ++i) out << status_->item(i)->text();
    return out;
}

void SendMailScreen::send() {
    auto& w = world();
    auto& p = shell().prompter();
    // The typed password goes into the run state before sending, so a later opening of this screen
    // shows it again.
    this->shell().run().mailPassword = password_->text();
    if (!publish::internetConnected(net::Client(publish::serviceOptions(w.settings())), w.settings()))
        p.message("You cannot send Emails without an Internet connection!");
    status_->clear();
    status_->addItem("Setting Message Configuration...");
    publish::MailDraft d;
    d.from = from_->text().toStdString();
    d.to = to_->text().toStdString();
    d.bcc = bcc_->text().toStdString();
    d.subject = subject_->text().toStdString();
    d.text = text_->toPlainText().toStdString();
    for (int i = 0; i < attachments_->count(); ++i)
        d.attachments.emplace_back(attachments_->item(i)->text().toStdString());
    // The status list is cleared on each send. Both progress lines are added before the blocking
    // send starts.
    status_->clear();
    status_->addItem("Adding Attachments...");
    status_->addItem("Sending Email...");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The options carry this screen's warning callback. The send gets one minute to connect and
    // five minutes in all.
    net::Options o = publish::serviceOptions(w.settings(), warning());
    o.connectTimeout = std::chrono::seconds(60);
    o.totalTimeout = std::chrono::minutes(5);
    // settings() rereads the form, so edits to the server, port or SSL take effect without
    // pressing Return first.
    const auto sent = publish::sendDraft(o, settings(), this->shell().run().mailPassword.toStdString(), d);
    QApplication::restoreOverrideCursor();
    // The result's message is shown in either case, as information on success or as a critical
    // error on failure.
    if (sent.ok) {
        status_->addItem("Email sent successfully");
        p.message(sent.message, app::Icon::Information);
    } else {
        status_->addItem("Error sending Email");
        p.message(sent.message, app::Icon::Critical);
    }
}

void SendMailScreen::addAttachment() {
    auto chosen = shell().prompter().chooseFile("Add Attachment", "All Files|*.*",
                                                world().ctx().reportsFolder.string());
    // A cancelled chooser gives no value, and an empty choice is ignored. The same file can be
    // added twice.
    if (chosen && !chosen->empty()) attachments_->addItem(q(*chosen));
}

// Deleting the selected items removes them from the list; with no selection nothing happens.
void SendMailScreen::removeAttachments() { qDeleteAll(attachments_->selectedItems()); }

void emailSend(MainWindow& shell, const publish::MailDraft& draft, ScreenFactory returnTo) {
    // When the administration's mail program choice is set, the draft goes to the platform's
    // composer with all recipients, the subject and the attachments only. A failure shows the
    // note, and either way the screen is not opened.
    if (events::adminChoices(shell.world().ctx()).mailProgram) {
        if (!platform::composeMail(draft.everyone(), draft.subject, draft.attachments))
            shell.prompter().message(
                "Note If you have set MAPI on the Administration screen, you must have a MAPI compliant "
                "EMail program installed and set as your default Email",
                app::Icon::Critical);
        return;
    }
    // When the screen cannot be opened, nothing more is done.
    if (!shell.open<SendMailScreen>()) return;
    // The new screen is taken as the current one; returnTo and the draft are then set on it.
    if (auto* mail = qobject_cast<SendMailScreen*>(shell.current())) {
        mail->returnTo = std::move(returnTo);
        mail->setDraft(draft);
    }
}

void SendMailScreen::returnBack() {
    // The saved settings come from settings(), so the server fields on the form persist. The
    // password goes only into the run state.
    settings().save(world().settings());
    this->shell().run().mailPassword = password_->text();
    // An empty returnTo falls back to the Internet screen.
    if (returnTo)
        shell().openScreen(returnTo, "SendMailScreen");
    else
        shell().open<InternetScreen>();
}

}  // namespace kestrova::ui
