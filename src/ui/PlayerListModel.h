/*
 * Shows the listing a player search returned as a read-only Qt table with six columns: the PID,
 * then five text fields of each record, which field() picks by column number. The model holds the
 * listing and the header texts. setListing resets the whole model, and sort reorders the listing's
 * own vector in place between layout signals. pidAt and rowOf convert between rows and player ids,
 * so the tab can find a player again after a fill or a sort. Each row holds a pointer to its
 * record, and the record is read only when the view asks for a cell.
 */
#pragma once
// The model of the player database's list of players.
#include <QAbstractTableModel>
#include <QString>
#include <algorithm>
#include <array>
#include <string>

#include "Screen.h"
#include "players/PlayerDatabase.h"

namespace kestrova::ui {

/// The players listed on the screen: a view over the records the search found, each cell made only
/// when it is shown.
class PlayerListModel : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The begin/endResetModel pair makes every attached view drop its rows, selection and indexes,
    // so no view goes on indexing the vector that is being replaced.
    void setListing(players::PlayerSearch::Listing listing) {
        beginResetModel();
        listing_ = std::move(listing);
        endResetModel();
    }
    int pidAt(int row) const {
        // A row outside 0..rowCount()-1 gives 0, which callers treat as no player; deletePlayer
        // relies on this when it asks for the row after the last one.
        return row >= 0 && row < rowCount() ? listing_.players[static_cast<size_t>(row)]->PID : 0;
    }
    // A linear scan: the first matching row wins, and -1 means the player is not in the current
    // listing.
    int rowOf(int pid) const {
        for (size_t i = 0; i < listing_.players.size(); ++i)
            if (listing_.players[i]->PID == pid) return static_cast<int>(i);
        return -1;
    }
    // The column must lie in 0..5, the range of heads_. Emitting headerDataChanged for just that
    // section makes the view repaint its heading.
    void setHeader(int column, const QString& text) {
        heads_[static_cast<size_t>(column)] = text;
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: only the invalid root index has rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(listing_.players.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(heads_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const players::ListedPlayer& r = *listing_.players[static_cast<size_t>(index.row())];
        // Column 0 is right-aligned and shows the PID as a number. Columns 1..5 show the text that
        // field() points to, and any other role gives an empty QVariant.
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole) return {};
        if (index.column() == 0) return r.PID;
        const std::string* v = field(r, index.column());
        return v ? q(*v) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(heads_.size()))
            return QAbstractTableModel::headerData(section, o, role);
        return heads_[static_cast<size_t>(section)];
    }
    /// Sorts the rows by one column, players of equal values keeping their order (the id by number,
    /// the texts by character).
    void sort(int column, Qt::SortOrder order) override {
        Q_EMIT layoutAboutToBeChanged();
        auto& v = listing_.players;
        // Only columns 0..5 can be sorted, because field() has a text only for 1..5. Strings
        // compare with std::string's operator<, character by character.
        auto less = [column](const players::ListedPlayer* a, const players::ListedPlayer* b) {
            if (column == 0) return a->PID < b->PID;
            return *field(*a, column) < *field(*b, column);
        };
        // Descending order reuses the same comparison with its arguments swapped, so stable_sort
        // still keeps equal rows in their listed order. For example, two players with the same
        // surname stay in the search's order in both directions.
        if (order == Qt::AscendingOrder)
            std::stable_sort(v.begin(), v.end(), less);
        else
            std::stable_sort(v.begin(), v.end(), [&](auto* a, auto* b) { return less(b, a); });
        // The reorder happens between these two signals, so views re-read every row afterwards.
        Q_EMIT layoutChanged();
    }

  private:
    static const std::string* field(const players::ListedPlayer& r, int column) {
        switch (column) {
            case 1:
                return &r.FirstName;
            case 2:
                return &r.Surname;
            case 3:
                return &r.Tag;
            case 4:
                return &r.NBONumber;
            case 5:
                return &r.ClubMember;
            default:
                return nullptr;
        }
    }
    players::PlayerSearch::Listing listing_;
    // The six headings also fix columnCount. The tab replaces the text of column 4 with the body's
    // code.
    std::array<QString, 6> heads_{"PID", "Forename", "Surname", "Tag", "EBU No", "CM"};
};

}  // namespace kestrova::ui
