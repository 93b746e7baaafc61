#pragma once
// The small pieces the screens are built from.
#include <QString>
#include <QStringList>

class QBoxLayout;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace kestrova::ui {

/// A push button named `name` added to `row`.
QPushButton* addButton(QBoxLayout* row, const QString& text, const char* name);
/// A sortable list without a tree, named `name`, with the column headings `heads`.
QTreeWidget* makeList(const QStringList& heads, const char* name);
/// A table named `objectName` without row numbers, its columns as wide as what they hold and the last
/// one stretched.
QTableWidget* makeTable(const char* objectName, const QStringList& heads);

}  // namespace kestrova::ui
