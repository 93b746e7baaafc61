/*
 * Shows one report file in a text browser, with a zoom box and the Save, Print, Page Setup and
 * Print Preview commands on a toolbar. Files ending .htm or .html are rendered as HTML, and any
 * other file is shown as plain text in a fixed-pitch font. The zoom is kept in zoom_ as a percent.
 * It is turned into whole-point zoom steps measured from baseSize_, the view's font size before
 * any zoom, and showFile applies it again to each newly loaded file. The single printer_ is shared
 * by Print, Page Setup and Print Preview, so settings made in one dialog carry over to the others.
 * Save copies the shown file itself to a path the user chooses.
 */
#include "BrowserWindow.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"

namespace kestrova::ui {

BrowserWindow::BrowserWindow(MainWindow& shell) : QMainWindow(&shell, Qt::Window), shell_(shell) {
    setObjectName("frmBrowser");
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new QTextBrowser;
    view_->setObjectName("browserView");
    view_->setOpenExternalLinks(true);
    setCentralWidget(view_);
    // The size is taken before any zoom is applied, so every later zoom step is measured from the
    // unzoomed font.
    baseSize_ = view_->font().pointSizeF();
    auto* bar = addToolBar("Browser");
    bar->setObjectName("browserBar");
    bar->addWidget(new QLabel("Zoom "));
    zoomCombo_ = new QComboBox;
    zoomCombo_->setObjectName("zoomCombo");
    for (int z = 50; z <= 200; z += 25) zoomCombo_->addItem(QString("%1%").arg(z), z);
    // The box is set to 100 to match the starting zoom_. This happens before the signal is
    // connected, so no setZoom call fires during construction.
    zoomCombo_->setCurrentIndex(zoomCombo_->findData(100));
    bar->addWidget(zoomCombo_);
    connect(zoomCombo_, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(zoomCombo_->itemData(i).toInt()); });
    // The helper captures bar by reference, so it is usable only while the constructor runs.
    auto add = [&](const QString& text, const char* name, auto fn) {
        auto* a = bar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, fn);
    };
    add("Save", "saveAction", [this] { save(); });
    add("Print", "printAction", [this] { print(); });
    add("Page Setup", "pageSetupAction", [this] { pageSetup(); });
    add("Print Preview", "printPreviewAction", [this] { printPreview(); });
    resize(900, 650);
}

void BrowserWindow::showFile(const QString& path) {
    path_ = path;
    setWindowTitle(QFileInfo(path).fileName());
    const QString text = readReportFile(path);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Relative links and images in the page resolve against the file's own folder. The trailing
    // slash makes the folder itself the base; without it, the last folder name would be replaced.
    view_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + "/"));
    if (suffix == "htm" || suffix == "html") {
        view_->setHtml(text);
    } else {
        QFont mono("Courier New");
        mono.setStyleHint(QFont::TypeWriter);
        mono.setPointSizeF(baseSize_);
        view_->document()->setDefaultFont(mono);
        view_->setPlainText(text);
    }
    // The new content is treated as unzoomed, so zoom_ is reset to 100 and the kept zoom is
    // applied in full. For example, with a 150% zoom and a 10-point base, the view zooms in by 5
    // points.
    const int z = zoom_;
    zoom_ = 100;
    setZoom(z);
}

void BrowserWindow::setZoom(int percent) {
    // zoomIn works in whole points of the base font: go back to 100% first, then to the new zoom.
    const int from = qRound(baseSize_ * (zoom_ - 100) / 100.0);
    const int to = qRound(baseSize_ * (percent - 100) / 100.0);
    view_->zoomIn(to - from);
    zoom_ = percent;
    // The box is changed only when the call came from code. Moving the box fires setZoom again
    // with the same percent, which then zooms by 0 points.
    if (zoomCombo_->currentData().toInt() != percent)
        zoomCombo_->setCurrentIndex(zoomCombo_->findData(percent));
}

void BrowserWindow::printTo(QPrinter& printer) { view_->document()->print(&printer); }

void BrowserWindow::save() {
    auto chosen = shell_.prompter().chooseFile("Save", "Web Pages|*.htm;*.html|All Files|*.*",
                                               shell_.world().ctx().reportsFolder.string(), true);
    // Nothing happens when the choice is cancelled or when no file has been shown yet.
    if (!chosen || path_.isEmpty()) return;
    // QFile::copy does not overwrite an existing file, so the target is removed first.
    QFile::remove(QString::fromStdString(*chosen));
    if (!QFile::copy(path_, QString::fromStdString(*chosen)))
        shell_.prompter().message("Cannot save " + *chosen, app::Icon::Warning);
}

void BrowserWindow::print() {
    QPrintDialog dialog(&printer_, this);
    // The page prints only when the print dialog is accepted, using whatever printer_ now holds.
    if (dialog.exec() == QDialog::Accepted) printTo(printer_);
}

void BrowserWindow::pageSetup() {
    QPageSetupDialog dialog(&printer_, this);
    dialog.exec();
}

void BrowserWindow::printPreview() {
    QPrintPreviewDialog dialog(&printer_, this);
    // The preview asks for pages again whenever its settings change, and each request renders the
    // whole document to the preview's printer.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    dialog.exec();
}

}  // namespace kestrova::ui
