#pragma once
// A full-window screen of the desktop program. Exactly one is shown at a time inside the main
// window. A screen holds widgets and wiring; decisions live in the core.
#include <QString>
#include <QWidget>

namespace kestrova {
class World;
}

namespace kestrova::ui {

class MainWindow;

class Screen : public QWidget {
    Q_OBJECT
public:
    /// `formName` is the screen's name ("frmScores"), used in error reports.
    Screen(MainWindow& shell, const QString& formName);

    MainWindow& shell() { return shell_; }
    World& world();
    const QString& formName() const { return formName_; }

    /// The window caption while this screen is shown.
    virtual QString caption() const { return windowTitle(); }
    /// Called after the screen became the current one.
    virtual void activated() {}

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

private:
    MainWindow& shell_;
    QString formName_;
    bool enterMovesFocus_ = false;
    bool filterInstalled_ = false;
};

}  // namespace kestrova::ui
