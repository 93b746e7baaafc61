/*
 * Answers the core's prompter with Qt dialogs parented to parent_. Message and question boxes take
 * the application name as their title. File and folder choosers give nullopt when cancelled. ask()
 * turns the core's button sets and default answer into Qt standard buttons and maps the pressed
 * button back. progress() keeps one dialog across calls and closes it once done reaches total.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "Dialogs.h"

namespace kestrova::ui {

namespace {
// Any icon not listed shows no icon.
QMessageBox::Icon qtIcon(app::Icon icon) {
    switch (icon) {
        case app::Icon::Information:
            return QMessageBox::Information;
        case app::Icon::Question:
            return QMessageBox::Question;
        case app::Icon::Warning:
            return QMessageBox::Warning;
        case app::Icon::Critical:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}
}  // namespace

void QtPrompter::message(const std::string& text, app::Icon icon) {
    QMessageBox box(qtIcon(icon), QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

app::Answer QtPrompter::ask(const std::string& text, app::Buttons buttons, app::Answer def, app::Icon icon) {
    QMessageBox box(qtIcon(icon), QApplication::applicationName(), QString::fromStdString(text),
                    QMessageBox::NoButton, parent_);
    QMessageBox::StandardButtons set;
    switch (buttons) {
        case app::Buttons::YesNo:
            set = QMessageBox::Yes | QMessageBox::No;
            break;
        case app::Buttons::YesNoCancel:
            set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
        case app::Buttons::OkCancel:
            set = QMessageBox::Ok | QMessageBox::Cancel;
            break;
    }
    box.setStandardButtons(set);
    // Any default other than Yes, No or Ok maps to Cancel.
    auto toQt = [](app::Answer a) {
        switch (a) {
            case app::Answer::Yes:
                return QMessageBox::Yes;
            case app::Answer::No:
                return QMessageBox::No;
            case app::Answer::Ok:
                return QMessageBox::Ok;
            default:
                return QMessageBox::Cancel;
        }
    };
    box.setDefaultButton(toQt(def));
    // A result other than Yes, No or Ok becomes No for a Yes/No box and Cancel for the other sets.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return app::Answer::Yes;
        case QMessageBox::No:
            return app::Answer::No;
        case QMessageBox::Ok:
            return app::Answer::Ok;
        default:
            return buttons == app::Buttons::YesNo ? app::Answer::No : app::Answer::Cancel;
    }
}

app::BoxChoice QtPrompter::messBox(const std::string& text, const std::string& first,
                                   const std::string& second) {
    MessBoxDialog d(QString::fromStdString(text), QString::fromStdString(first),
                    QString::fromStdString(second), parent_);
    const int answer = d.run();
    // A run() result of 6 maps to the first choice and 7 to the second; any other result counts as
    // closed.
    return answer == 6   ? app::BoxChoice::First
           : answer == 7 ? app::BoxChoice::Second
                         : app::BoxChoice::Closed;
}

// Pairs of label and pattern are read in turn; an unpaired trailing part is dropped because the
// loop needs i + 1. For "XML Files (*.xml)|*.xml|All Files (*.*)|*.*", each label is cut before
// its "(" and trimmed, then rebuilt as "XML Files (*.xml);;All Files (*.*)". Semicolons inside
// patterns become spaces.
QString QtPrompter::qtFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << (label.contains('(') ? label.section('(', 0, 0).trimmed() : label) + " (" + patterns + ")";
    }
    return out.join(";;");
}

std::optional<std::string> QtPrompter::chooseFile(const std::string& title, const std::string& filter,
                                                  const std::string& startFolder, bool forSaving) {
    QString t = QString::fromStdString(title), start = QString::fromStdString(startFolder),
            f = qtFilter(filter);
    QString chosen = forSaving ? QFileDialog::getSaveFileName(parent_, t, start, f)
                               : QFileDialog::getOpenFileName(parent_, t, start, f);
    // The dialogs return an empty string when cancelled, which becomes nullopt.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtPrompter::chooseFolder(const std::string& title,
                                                    const std::string& startFolder) {
    QString chosen = QFileDialog::getExistingDirectory(parent_, QString::fromStdString(title),
                                                       QString::fromStdString(startFolder));
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

// A total of zero or less, or done reaching total, closes any open dialog. WA_DeleteOnClose then
// deletes it, and the QPointer progress_ reads null, so the next call builds a fresh dialog. The
// dialog has no cancel button and appears only once the work has run past 300 ms. processEvents
// lets it repaint while the caller keeps working.
void QtPrompter::progress(const std::string& label, int done, int total) {
    if (total <= 0 || done >= total) {
        if (progress_) progress_->close();
        return;
    }
    if (!progress_) {
        progress_ = new QProgressDialog(parent_);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        progress_->setCancelButton(nullptr);
        progress_->setMinimumDuration(300);
        progress_->setWindowModality(Qt::WindowModal);
    }
    progress_->setLabelText(QString::fromStdString(label));
    progress_->setMaximum(total);
    progress_->setValue(done);
    QApplication::processEvents();
}

}  // namespace kestrova::ui
