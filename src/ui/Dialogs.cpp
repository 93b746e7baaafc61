/*
 * Three modal dialogs, each reporting its outcome as a number from run(). run sets the "closed
 * otherwise" code 3 and calls exec. The button handlers overwrite the code just before closing, so
 * closing with Escape or the window frame leaves 3. What the user picked is read afterwards with
 * chosen() or choices(), so those are meaningful after run() returns.
 */
#include "Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrova::ui {

MessBoxDialog::MessBoxDialog(const QString& text, const QString& first, const QString& second,
                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("MsgBox");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text);
    label->setObjectName("messageLabel");
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox;
    // The buttons are wired by their own clicked signals below, and each sets the answer before
    // accept or reject ends exec.
    auto* b1 = buttons->addButton(first, QDialogButtonBox::AcceptRole);
    auto* b2 = buttons->addButton(second, QDialogButtonBox::RejectRole);
    b1->setObjectName("firstButton");
    b2->setObjectName("secondButton");
    // As the default button, the first button also answers Enter, giving 6.
    b1->setDefault(true);
    connect(b1, &QPushButton::clicked, this, [this] {
        answer_ = 6;
        accept();
    });
    connect(b2, &QPushButton::clicked, this, [this] {
        answer_ = 7;
        reject();
    });
    layout->addWidget(buttons);
}

int MessBoxDialog::run() {
    // The answer is reset on every run, so a dialog run twice does not return the previous answer.
    answer_ = 3;
    exec();
    return answer_;
}

OptionChooser::OptionChooser(const QString& header1, const QString& header2,
                             const std::array<QString, 4>& options, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Choose your option");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(header1));
    layout->addWidget(new QLabel(header2));
    auto* group = new QGroupBox("Your options:");
    // All four radio buttons sit in one group box, so their automatic exclusivity allows only one
    // to be checked.
    auto* g = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        options_[i] = new QRadioButton(options[i]);
        options_[i]->setObjectName(QString("option%1Radio").arg(i + 1));
        g->addWidget(options_[i]);
    }
    // The first option starts checked, so chosen() returns 1 when the user changes nothing.
    options_[0]->setChecked(true);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK gives 1 and Cancel gives 2. Escape bypasses these handlers and leaves the 3 set by
        // run.
        code_ = 1;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        code_ = 2;
        reject();
    });
    layout->addWidget(buttons);
}

int OptionChooser::run() {
    code_ = 3;
    exec();
    return code_;
}

int OptionChooser::chosen() const {
    for (int i = 0; i < 4; ++i)
        if (options_[i]->isChecked()) return i + 1;
    // Falls back to option 1 when no button is checked.
    return 1;
}

QStringList PrintOptionsDialog::captions() {
    // The caption order fixes the meaning of each index in choices(); for example, index 2 is
    // +Email.
    return {"+Rank", "+House/Tel", "+Email", "+Partner", "+Notes", "MembersOnly"};
}

PrintOptionsDialog::PrintOptionsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Tick to include item");
    auto* layout = new QVBoxLayout(this);
    auto names = captions();
    // Boxes are created in caption order, so boxes_[i] carries captions()[i].
    for (int i = 0; i < 6; ++i) {
        boxes_[i] = new QCheckBox(names[i]);
        layout->addWidget(boxes_[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        code_ = 1;
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        code_ = 2;
        reject();
    });
    layout->addWidget(buttons);
}

int PrintOptionsDialog::run() {
    code_ = 3;
    exec();
    return code_;
}

std::array<bool, 6> PrintOptionsDialog::choices() const {
    // Each entry starts false and becomes true only when the matching box is ticked.
    std::array<bool, 6> r{};
    for (int i = 0; i < 6; ++i) r[i] = boxes_[i]->isChecked();
    return r;
}

}  // namespace kestrova::ui
