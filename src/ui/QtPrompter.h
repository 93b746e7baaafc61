/*
 * Declares the Qt-backed prompter.
 */
#pragma once
// The core's prompter answered with Qt dialogs.
#include <QPointer>
#include <QWidget>

#include "app/Prompter.h"

class QProgressDialog;

namespace kestrova::ui {

// Both stored pointers are QPointers, so a deleted parent widget or a progress dialog deleted on
// close reads back as null instead of dangling.
class QtPrompter : public app::Prompter {
  public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    // Changes only the parent used by dialogs opened after the call.
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const std::string& text, app::Icon icon) override;
    app::Answer ask(const std::string& text, app::Buttons buttons, app::Answer defaultAnswer,
                    app::Icon icon) override;
    app::BoxChoice messBox(const std::string& text, const std::string& first,
                           const std::string& second) override;
    std::optional<std::string> chooseFile(const std::string& title, const std::string& filter,
                                          const std::string& startFolder, bool forSaving) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& startFolder) override;
    void progress(const std::string& label, int done, int total) override;

    /// Converts "Label|*.a;*.b|Label|*.*" to Qt's "Label (*.a *.b);;Label (*.*)".
    static QString qtFilter(const std::string& filter);

  private:
    QPointer<QWidget> parent_;
    QPointer<QProgressDialog> progress_;
};

}  // namespace kestrova::ui
