/*
 * Base widget for the application's screens. It holds the MainWindow shell it belongs to and a
 * form name, used as the object name and in error reports, and gives access to the world, the
 * prompter, header labels and command buttons. When scaling is on, the size of the first working
 * layout is recorded by formSaveSizes, and later sizes are mapped through app::scaleControls by
 * formResize, which moves unmanaged direct children and scales every font. When Enter-moves-focus
 * is on, showEvent installs this widget's filter on line edits, spin boxes and combo boxes, and
 * the filter moves Enter on to the next field.
 */
#include "Screen.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

#include "MainWindow.h"
#include "app/FormResize.h"

namespace kestrova::ui {

Screen::Screen(MainWindow& shell, const QString& formName)
    : QWidget(nullptr), shell_(shell), formName_(formName) {
    setObjectName(formName);
}

// Only a locale whose decimal point is a comma is affected: "2,5" becomes "2.5", while "1,234.5",
// which has a point, and "1,2,3", which has two commas, pass unchanged.
std::string typedNumber(const QString& typed) {
    QString t = typed;
    if (QLocale().decimalPoint() == QLatin1String(",") && t.count(QLatin1Char(',')) == 1 &&
        !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toStdString();
}

World& Screen::world() { return shell_.world(); }
const World& Screen::world() const { return shell_.world(); }

std::function<void(const std::string&)> Screen::warning() {
    return [this](const std::string& text) { shell_.prompter().message(text, app::Icon::Warning); };
}

QPushButton* Screen::commandButton(QBoxLayout* row, const QString& text, const char* objectName,
                                   std::function<void()> onClick) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setMinimumHeight(30);
    row->addWidget(b);
    if (onClick) connect(b, &QPushButton::clicked, this, std::move(onClick));
    return b;
}

QLabel* Screen::makeHeaderLabel() {
    auto* header = new QLabel(caption());
    header->setObjectName("headerLabel");
    header->setAlignment(Qt::AlignCenter);
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    return header;
}

void Screen::reportError(const std::exception& e, const char* procedure) {
    shell_.prompter().reportError(e, procedure, formName_.toStdString(), true);
}

namespace {
// A screen is recorded once it has its working size, not the tiny size of a widget not yet laid out.
bool workingSize(const QSize& s) { return s.width() >= 200 && s.height() >= 150; }
}  // namespace

// Records each descendant's geometry and point size and whether a layout places it; formResize
// later moves only the widgets that are not managed.
void Screen::formSaveSizes() {
    recorded_.clear();
    recordedSize_ = size();
    for (auto* w : findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        bool managed = parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
        // A widget whose parent has a layout counts as managed even if the layout does not list
        // it. The exception is a direct child of this screen, which counts as managed only when
        // this screen's own layout holds it.
        if (parent != this && !managed && parent && parent->layout()) managed = true;
        recorded_.push_back({w, w->geometry(), w->font().pointSizeF(), managed});
    }
}

void Screen::formResize() {
    // Nothing is scaled until a working size has been recorded.
    if (recordedSize_.isEmpty()) return;
    std::vector<app::ControlGeometry> from;
    for (auto& r : recorded_)
        from.push_back({double(r.geometry.x()), double(r.geometry.y()), double(r.geometry.width()),
                        double(r.geometry.height()), r.fontSize});
    auto to = app::scaleControls(from, recordedSize_.width(), recordedSize_.height(), width(), height());
    // Repaints are held off while every control moves, then allowed again at once.
    setUpdatesEnabled(false);
    for (size_t i = 0; i < recorded_.size(); ++i) {
        QWidget* w = recorded_[i].widget;
        if (!w) continue;  // a control that went away is skipped
        if (!recorded_[i].managed && w->parentWidget() == this)
            w->setGeometry(qRound(to[i].left), qRound(to[i].top), qRound(to[i].width), qRound(to[i].height));
        // Fonts of all recorded widgets scale, including managed ones, but never below 4 points.
        if (to[i].fontSize > 0) {
            QFont f = w->font();
            f.setPointSizeF(std::max(4.0, to[i].fontSize));
            w->setFont(f);
        }
    }
    setUpdatesEnabled(true);
}

void Screen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!scalesOnResize_ || !isVisible()) return;
    // On the first change of size, a working old size is recorded by resizing back to it briefly.
    // Otherwise, a working new size becomes the reference and nothing is scaled yet.
    if (recordedSize_.isEmpty()) {
        if (workingSize(event->oldSize())) {
            // Record what the screen looked like before this first change of size.
            QSize now = size();
            resize(event->oldSize());
            formSaveSizes();
            resize(now);
        } else if (workingSize(size())) {
            formSaveSizes();
            return;
        }
    }
    formResize();
}

void Screen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A screen first shown at a working size is recorded at once, before any resize.
    if (scalesOnResize_ && recordedSize_.isEmpty() && workingSize(size())) formSaveSizes();
    // The filter is installed once; widgets created after the first show are not covered.
    if (enterMovesFocus_ && !filterInstalled_) {
        for (auto* w : findChildren<QLineEdit*>()) w->installEventFilter(this);
        for (auto* w : findChildren<QAbstractSpinBox*>()) w->installEventFilter(this);
        for (auto* w : findChildren<QComboBox*>()) w->installEventFilter(this);
        filterInstalled_ = true;
    }
}

bool Screen::eventFilter(QObject* watched, QEvent* event) {
    // Only Enter or Return with no modifier is handled; every other key goes on to QWidget.
    if (enterMovesFocus_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                // editingFinished is emitted before focus moves, so its handlers see the value
                // just typed.
                if (auto* edit = qobject_cast<QLineEdit*>(w)) Q_EMIT edit->editingFinished();
                // The next field, not a command button that happens to come next in the tab order
                // (typing on a button goes nowhere, and a second Enter would not move on from it).
                QWidget* start = QApplication::focusWidget();
                // Focus advances past push buttons and stops at a field, a check box, a radio
                // button, or on returning to the starting widget. The 200-step cap ends the search
                // if none of these ever comes up.
                for (int guard = 0; guard < 200; ++guard) {
                    focusNextChild();
                    QWidget* now = QApplication::focusWidget();
                    if (!qobject_cast<QAbstractButton*>(now) || qobject_cast<QCheckBox*>(now) ||
                        qobject_cast<QRadioButton*>(now) || now == start)
                        break;
                }
                // Enter is consumed, so a line edit does not also emit returnPressed.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestrova::ui
