#pragma once
// A full-window screen of the desktop program. Exactly one is shown at a time inside the main
// window. A screen holds widgets and wiring; decisions live in the core.
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace kestrova {
class World;
}

namespace kestrova::ui {

class MainWindow;
class Screen;

/// Builds a screen; screens open by their type (`shell.open<ScoresScreen>()`), and a screen that must
/// be opened later (the screen a window goes back to) is kept as one of these.
using ScreenFactory = std::function<Screen*(MainWindow&)>;
template <class S>
ScreenFactory screenOf() {
    return [](MainWindow& w) -> Screen* { return new S(w); };
}

/// The core's text (UTF-8) as Qt's.
inline QString q(const std::string& s) { return QString::fromStdString(s); }

/// A number the user typed, as the core reads numbers (with a decimal point). Under a locale whose
/// decimal separator is a comma, a text with one comma and no point has the comma made a point, so
/// "1,5" and "1.5" are both one and a half; anything else is passed as typed, for the core to judge.
std::string typedNumber(const QString& typed);

class Screen : public QWidget {
    Q_OBJECT
  public:
    /// `formName` is the screen's name ("frmScores"), used in error reports.
    Screen(MainWindow& shell, const QString& formName);

    MainWindow& shell() { return shell_; }
    const MainWindow& shell() const { return shell_; }
    World& world();
    const World& world() const;
    const QString& formName() const { return formName_; }
    /// A warning shown as it happens (a password sent unencrypted), for the transfers' notices.
    std::function<void(const std::string&)> warning();

    /// The window caption while this screen is shown.
    virtual QString caption() const { return windowTitle(); }
    /// A command button named `objectName` added to `row`, running `onClick` when pressed.
    QPushButton* commandButton(QBoxLayout* row, const QString& text, const char* objectName,
                               std::function<void()> onClick);
    /// The bold, centred caption line at the top of a screen (object name "headerLabel").
    QLabel* makeHeaderLabel();
    /// Called after the screen became the current one.
    virtual void activated() {}

    /// The anchor of the director's guide's section about this screen ("entering-scores-by-keyboard");
    /// the help command opens the guide there, at its start when empty.
    const QString& guideSection() const { return guideSection_; }
    void setGuideSection(const QString& anchor) { guideSection_ = anchor; }

    /// Records every control's geometry and font size and the screen's inner size (`formSaveSizes`);
    /// done on first show when not called before.
    void formSaveSizes();
    /// Scales every recorded control to the screen's current inner size (`formResize`): left and width
    /// by the width factor, top, height and font size by the height factor. Controls placed by a layout
    /// keep the layout's geometry and get the font size only.
    void formResize();
    /// Turns the scaling on resize off (screens that size their own controls).
    void setScalesOnResize(bool on) { scalesOnResize_ = on; }

    /// In line edits and spin boxes of set-up screens, Enter moves to the next field.
    void setEnterMovesFocus(bool on) { enterMovesFocus_ = on; }

    /// Runs `f`, reporting an exception with the standard error report naming `procedure` and this
    /// screen; the screen stays open. Returns false when `f` threw.
    template <class F>
    bool guarded(const char* procedure, F&& f) {
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            reportError(e, procedure);
            return false;
        }
    }
    void reportError(const std::exception& e, const char* procedure);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    MainWindow& shell_;
    QString formName_;
    QString guideSection_;
    bool enterMovesFocus_ = false;
    bool filterInstalled_ = false;
    bool scalesOnResize_ = true;
    struct Recorded {
        QPointer<QWidget> widget;
        QRect geometry;
        qreal fontSize;
        bool managed;
    };
    std::vector<Recorded> recorded_;
    QSize recordedSize_;
};

}  // namespace kestrova::ui
