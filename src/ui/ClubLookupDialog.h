#pragma once
#include <QDialog>
#include <vector>

#include "app/Prompter.h"
#include "events/ClubLookup.h"

class QLineEdit;
class QListWidget;

namespace kestrova::ui {

/// "Club Lookup": pick a club from the national organisation's club list. Typing completes the name
/// to the first club that begins with it.
class ClubLookupDialog : public QDialog {
    Q_OBJECT
  public:
    ClubLookupDialog(std::vector<events::ClubEntry> clubs, app::Prompter& prompter,
                     QWidget* parent = nullptr);

    /// OK (or Enter): takes the first club that begins with the typed text; "Invalid Club Name" when
    /// none does, and the window stays open.
    void choose();
    const events::ClubEntry& chosen() const { return chosen_; }
    QLineEdit* edit() const { return edit_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void complete(const QString& typed);

    std::vector<events::ClubEntry> clubs_;
    app::Prompter& prompter_;
    events::ClubEntry chosen_;
    QLineEdit* edit_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace kestrova::ui
