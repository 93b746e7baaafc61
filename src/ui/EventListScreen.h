#pragma once
#include <QTableWidget>
#include <memory>

#include "Screen.h"
#include "events/EventList.h"

class QPushButton;
class QLabel;

namespace kestrova::ui {

/// The list of the event list screen: a click adds a row to the selection or takes it out, without
/// the control key; shift-click adds the range from the last clicked row.
class EventListTable : public QTableWidget {
    Q_OBJECT
  public:
    using QTableWidget::QTableWidget;

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
};

/// "Event History": every event of the event files, with the commands on whole events.
class EventListScreen : public Screen {
    Q_OBJECT
  public:
    explicit EventListScreen(MainWindow& shell);
    QString caption() const override { return "Event History"; }

    /// Reads the event files again and shows them with the remembered sort.
    void reload();
    /// Selects the row of `slot` (only it) and scrolls to it.
    void selectSlot(int slot);
    /// The slots of the selected rows, top to bottom.
    std::vector<int> selectedSlots() const;
    EventListTable* table() const { return table_; }
    const events::EventList& list() const { return list_; }

    void createNewEvent();
    void retrieveEvent();
    void deleteEvent();
    void compressEventList();
    void mergeSections();
    void combineSessions();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();
    std::vector<int> selectedRows() const;
    void combine(int kind);

    EventListTable* table_ = nullptr;
    events::EventList list_;
    int sortColumn_ = events::kColNo;
    bool ascending_ = true;
};

}  // namespace kestrova::ui
