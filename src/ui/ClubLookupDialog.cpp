/*
 * Lets the user pick one club from a given list, either by typing in a line edit or by clicking in
 * a list. Key presses on the edit are caught by eventFilter. Each printable character is typed
 * first, then complete extends the text to the first matching club with events::completeClub and
 * selects the added tail, so the next keystroke replaces it. Clicking a list row copies its name
 * into the edit. OK or a double-click calls choose, which asks events::chooseClub to resolve the
 * text into chosen_ and closes the dialog only when that succeeds.
 */
#include "ClubLookupDialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::ui {

ClubLookupDialog::ClubLookupDialog(std::vector<events::ClubEntry> clubs, app::Prompter& prompter,
                                   QWidget* parent)
    : QDialog(parent), clubs_(std::move(clubs)), prompter_(prompter) {
    setObjectName("frmClubLookup");
    setWindowTitle("Club Lookup");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Please select Club Name"));
    edit_ = new QLineEdit;
    edit_->setObjectName("clubEdit");
    // The filter lets eventFilter see each key before the edit handles it.
    edit_->installEventFilter(this);
    layout->addWidget(edit_);
    list_ = new QListWidget;
    list_->setObjectName("clubList");
    // Rows are added in the order of clubs_, so an index from completeClub is also a row number
    // for setCurrentRow.
    for (auto& c : clubs_) list_->addItem(QString::fromStdString(c.name));
    layout->addWidget(list_, 1);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    box->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &ClubLookupDialog::choose);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { edit_->setText(item->text()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    resize(420, 460);
}

void ClubLookupDialog::complete(const QString& typed) {
    int i = events::completeClub(clubs_, typed.toStdString());
    // A negative index means no club begins with the text, so the edit keeps exactly what was
    // typed.
    if (i < 0) return;
    QString full = QString::fromStdString(clubs_[static_cast<size_t>(i)].name);
    edit_->setText(full);
    // The selection starts after the typed prefix and covers the completed tail. For example,
    // typing "Ab" that completes to "Abbey" selects 3 characters from position 2.
    edit_->setSelection(static_cast<int>(typed.size()), static_cast<int>(full.size() - typed.size()));
    list_->setCurrentRow(i);
}

bool ClubLookupDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        // A typed character goes to the box first; then the box completes what is typed. Backspace,
        // Delete and the other keys keep their usual behaviour and complete nothing.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            QString before = edit_->text();
            // Calling event() directly hands the key to the edit without passing through this
            // filter again. Returning true afterwards stops Qt from delivering the same key a
            // second time.
            static_cast<QObject*>(edit_)->event(event);
            // Only the text up to the cursor counts as typed, so a completed tail left over from
            // an earlier keystroke is not taken as part of the prefix.
            if (edit_->text() != before) complete(edit_->text().left(edit_->cursorPosition()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ClubLookupDialog::choose() {
    events::Outcome o = events::chooseClub(clubs_, edit_->text().toStdString(), chosen_);
    if (!o.ok) {
        // On failure the message is shown and the dialog stays open for another try.
        o.show(prompter_);
        return;
    }
    accept();
}

}  // namespace kestrova::ui
