#pragma once
// The three small shared dialogs: the two-button message, the option chooser and the print options.
#include <QDialog>
#include <QStringList>
#include <array>

class QRadioButton;
class QCheckBox;

namespace kestrova::ui {

/// One line of text and two buttons with the caller's captions; the first is the default, the second
/// the cancel button. run() gives 6 (first), 7 (second) or 3 (closed otherwise).
class MessBoxDialog : public QDialog {
    Q_OBJECT
  public:
    MessBoxDialog(const QString& text, const QString& first = "Yes", const QString& second = "No",
                  QWidget* parent = nullptr);
    int run();
    int result6or7() const { return answer_; }

  private:
    int answer_ = 3;
};

/// "Choose your option": two header lines and four options; the first is chosen at start.
/// run() gives 1 for OK, 2 for Cancel, 3 when closed otherwise; chosen() the option 1..4.
class OptionChooser : public QDialog {
    Q_OBJECT
  public:
    OptionChooser(const QString& header1, const QString& header2, const std::array<QString, 4>& options,
                  QWidget* parent = nullptr);
    int run();
    int chosen() const;

  private:
    std::array<QRadioButton*, 4> options_{};
    int code_ = 3;
};

/// "Tick to include item": +Rank, +House/Tel, +Email, +Partner, +Notes, MembersOnly.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PrintOptionsDialog(QWidget* parent = nullptr);
    int run();
    std::array<bool, 6> choices() const;
    static QStringList captions();

  private:
    std::array<QCheckBox*, 6> boxes_{};
    int code_ = 3;
};

}  // namespace kestrova::ui
