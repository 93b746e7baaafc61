#pragma once
#include <array>
#include <memory>

#include "Screen.h"
#include "entry/BoardEditor.h"
#include "entry/TableView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QTableWidget;

namespace kestrova::ui {

/// The board score screen: session, section, table and round choosers, the score and info grids of
/// a table, the entry box that acts key by key, the match adjustment lists and the weighted-score
/// panel. The screen maps the keys of the entry box to entries (Enter, a sign after a number, the
/// command letters and their keypad keys in an empty box); entry::BoardEditor stores them and
/// entry::TableView holds what is shown.
class ScoresScreen : public Screen {
    Q_OBJECT
  public:
    explicit ScoresScreen(MainWindow& shell);
    QString caption() const override;

    entry::TableView& view() { return *view_; }
    entry::BoardEditor& editor() { return *editor_; }
    /// The missing-scores list as a window of its own (built when first shown).
    QWidget* missingWindow() const { return missing_; }
    /// The score entry help (built when first shown).
    QWidget* helpWindow() const { return help_; }

  private:
    /// The session, section, round and table choosers and the Australian team box.
    QLayout* buildChoosers();
    /// The info grid, the score grid and the entry box.
    QLayout* buildTableArea();
    /// The quick table list, the match adjustments, the weighted-score panel and the options.
    QLayout* buildSidePanel();
    /// The command buttons along the foot, wired.
    QLayout* buildCommands();
    void connectChoosers();
    void connectPanel();
    void fillChoosers();
    void refresh();
    void selectRow(int row);
    void panelToCore();
    void coreToPanel();
    void showMissing();
    void fillMissing();
    void showHelp();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<entry::TableView> view_;
    std::unique_ptr<entry::BoardEditor> editor_;
    QComboBox* session_ = nullptr;
    QComboBox* section_ = nullptr;
    QComboBox* table_ = nullptr;
    QComboBox* round_ = nullptr;
    QLineEdit* australianTeam_ = nullptr;
    QTableWidget* quickTables_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableWidget* info_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLabel* boardLabel_ = nullptr;
    QGroupBox* adjustBox_ = nullptr;
    QComboBox* nsAdjust_ = nullptr;
    QComboBox* ewAdjust_ = nullptr;
    struct PanelRow {
        QComboBox* percent;
        QLineEdit* score;
        QComboBox* side;
    };
    std::array<PanelRow, 5> panel_{};
    QCheckBox* omitLastZero_ = nullptr;
    QCheckBox* autoNext_ = nullptr;
    QCheckBox* omitVul_ = nullptr;
    QCheckBox* usStyle_ = nullptr;
    QWidget* missing_ = nullptr;
    QTableWidget* missingList_ = nullptr;
    QComboBox* missingRound_ = nullptr;
    QComboBox* missingMode_ = nullptr;
    QLabel* missingCount_ = nullptr;
    std::vector<entry::MissingRow> missingRows_;
    QWidget* help_ = nullptr;
    bool filling_ = false;
};

}  // namespace kestrova::ui
