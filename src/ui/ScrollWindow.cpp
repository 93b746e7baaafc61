/*
 * Shows a results page made by the program in its own window and scrolls it on a timer. showPage
 * stores the path and calls load. load reads and decodes the file, builds a fresh Scroller from
 * the page's settings, refits the font and starts the single-shot timer. Each step asks the
 * Scroller for the next position and delay, or for a reload, which runs load again. openScroll
 * reuses the one window the main window holds, unless the PC browser is chosen.
 */
#include "ScrollWindow.h"

#include <QFile>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "events/Cp1252.h"

namespace kestrova::ui {

ScrollWindow::ScrollWindow(MainWindow& shell) : QWidget(&shell, Qt::Window) {
    setObjectName("frmScroll");
    setAttribute(Qt::WA_DeleteOnClose);
    view_ = new QTextEdit;
    view_->setObjectName("scrollView");
    view_->setReadOnly(true);
    view_->setLineWrapMode(QTextEdit::NoWrap);
    view_->setAcceptRichText(false);
    // Both scroll bars stay hidden; the Scroller moves the vertical one itself, and the font fit
    // takes care of the width.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setStyleSheet("QTextEdit { background: #FFFFFF; color: black; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    resize(900, 650);
}

int ScrollWindow::position() const { return view_->verticalScrollBar()->value(); }

void ScrollWindow::showPage(const QString& path) {
    path_ = path;
    setWindowTitle(path);
    load();
}

void ScrollWindow::load() {
    QFile f(path_);
    std::string bytes;
    if (f.open(QIODevice::ReadOnly)) bytes = f.readAll().toStdString();
    auto page = publish::readScrollPage(bytes);
    // A missing or unreadable file arrives here as empty bytes. The error text then gets a line
    // length of 20 and a non-scrolling default Scroller.
    if (!page) {
        lineLength_ = 20;
        view_->setPlainText(" Error Loading Text");
        scroller_ = std::make_unique<publish::Scroller>(publish::ScrollSettings{}, false);
    } else {
        lineLength_ = page->lineLength;
        view_->setPlainText(QString::fromStdString(events::cp1252ToUtf8(page->text)));
        scroller_ = std::make_unique<publish::Scroller>(page->settings, page->scrolling);
    }
    fitFont();
    view_->verticalScrollBar()->setValue(0);
    timer_.start(scroller_->start().delayMs);
}

void ScrollWindow::fitFont() {
    // The pixel size is the viewport width over the line length times 1.6, at least 6. For
    // example, 880 px and 80 characters give 17.6, which rounds to 18.
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    // As the page does: the longest line fills the width.
    font.setPixelSize(
        std::max(6, static_cast<int>(std::lround(view_->viewport()->width() / double(lineLength_) * 1.6))));
    view_->setFont(font);
}

void ScrollWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitFont();
}

void ScrollWindow::step() {
    auto* bar = view_->verticalScrollBar();
    const auto s = scroller_->next(bar->value(), bar->maximum());
    if (s.reload) {
        // A reload rebuilds the Scroller, returns to the top and restarts the timer itself, so
        // nothing more is done here.
        load();
        return;
    }
    bar->setValue(s.position);
    timer_.start(s.delayMs);
}

void openScroll(MainWindow& shell, const QString& path) {
    if (publish::usePcBrowser(shell.world().settings())) {
        openWithProgram(shell, path);
        return;
    }
    // A closed window deletes itself, and a new one is made whenever the stored pointer gives no
    // ScrollWindow.
    auto* window = qobject_cast<ScrollWindow*>(shell.scrollWindow.data());
    if (!window) {
        window = new ScrollWindow(shell);
        shell.scrollWindow = window;
    }
    window->showPage(path);
    window->show();
    window->raise();
}

}  // namespace kestrova::ui
