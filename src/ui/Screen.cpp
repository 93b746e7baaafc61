#include "Screen.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "MainWindow.h"

namespace kestrova::ui {

Screen::Screen(MainWindow& shell, const QString& formName) : QWidget(nullptr), shell_(shell), formName_(formName) {
    setObjectName(formName);
}

World& Screen::world() { return shell_.world(); }

void Screen::reportError(const std::exception& e, const char* procedure) {
    shell_.prompter().reportError(e, procedure, formName_.toStdString(), true);
}

void Screen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (enterMovesFocus_ && !filterInstalled_) {
        for (auto* w : findChildren<QLineEdit*>()) w->installEventFilter(this);
        for (auto* w : findChildren<QAbstractSpinBox*>()) w->installEventFilter(this);
        for (auto* w : findChildren<QComboBox*>()) w->installEventFilter(this);
        filterInstalled_ = true;
    }
}

bool Screen::eventFilter(QObject* watched, QEvent* event) {
    if (enterMovesFocus_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                if (auto* edit = qobject_cast<QLineEdit*>(w)) emit edit->editingFinished();
                focusNextChild();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrova::ui
