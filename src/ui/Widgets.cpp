/*
 * Helpers that each create one widget, give it the object name passed in and return it. Only
 * addButton places its widget, in the given row, which takes ownership. The list and the table
 * come back without a parent, so the caller must add them to a layout.
 */
#include "Widgets.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace kestrova::ui {

QPushButton* addButton(QBoxLayout* row, const QString& text, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
}

QTreeWidget* makeList(const QStringList& heads, const char* name) {
    auto* t = new QTreeWidget;
    t->setObjectName(name);
    t->setHeaderLabels(heads);
    t->setRootIsDecorated(false);
    t->setSortingEnabled(true);
    return t;
}

QTableWidget* makeTable(const char* objectName, const QStringList& heads) {
    // The table starts with no rows and one column for each heading.
    auto* t = new QTableWidget(0, static_cast<int>(heads.size()));
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(heads);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

}  // namespace kestrova::ui
