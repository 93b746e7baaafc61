/*
 * A rich-text editor window for report text files, with its find-and-replace dialog. loadFile sets
 * the print font as both the editor's and the document's default, reads the file and widens the
 * window to an A4 page of the font's orientation. saveAs writes the plain text back in
 * Windows-1252, and print and preview both go through printTo with the report left margin. One
 * helper makes the menu and toolbar entries. The FindDialog is made on first use, parented to the
 * viewer, and works on its editor's cursor and document.
 */
#include "TextViewer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>

#include "MainWindow.h"
#include "ReportViewers.h"
#include "World.h"
#include "events/Cp1252.h"
#include "reports/GridWriters.h"

namespace kestrova::ui {

// The dialog keeps the editor it searches. All three commands read the find text and the two
// option boxes at the moment they run.
FindDialog::FindDialog(QTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor) {
    setWindowTitle("Find");
    setObjectName("findDialog");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel("Find what:"), 0, 0);
    findEdit_ = new QLineEdit;
    findEdit_->setObjectName("findEdit");
    g->addWidget(findEdit_, 0, 1);
    g->addWidget(new QLabel("Replace with:"), 1, 0);
    replaceEdit_ = new QLineEdit;
    replaceEdit_->setObjectName("replaceEdit");
    g->addWidget(replaceEdit_, 1, 1);
    wholeWord_ = new QCheckBox("Find Whole Word &Only");
    wholeWord_->setObjectName("wholeWordCheck");
    matchCase_ = new QCheckBox("Match Ca&se");
    matchCase_->setObjectName("matchCaseCheck");
    g->addWidget(wholeWord_, 2, 0, 1, 2);
    g->addWidget(matchCase_, 3, 0, 1, 2);
    auto* next = new QPushButton("&Find Next");
    next->setObjectName("findNextButton");
    auto* rep = new QPushButton("&Replace");
    rep->setObjectName("replaceButton");
    auto* all = new QPushButton("Replace &All");
    all->setObjectName("replaceAllButton");
    auto* close = new QPushButton("Cancel");
    g->addWidget(next, 0, 2);
    g->addWidget(rep, 1, 2);
    g->addWidget(all, 2, 2);
    g->addWidget(close, 3, 2);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(rep, &QPushButton::clicked, this, [this] { replace(); });
    connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

namespace {
// Maps the two check boxes onto the document's search flags; with both off the search is a
// case-insensitive substring search.
QTextDocument::FindFlags flagsOf(bool whole, bool matchCase) {
    QTextDocument::FindFlags f;
    if (whole) f |= QTextDocument::FindWholeWords;
    if (matchCase) f |= QTextDocument::FindCaseSensitively;
    return f;
}
}  // namespace

bool FindDialog::findNext() {
    const QString what = findEdit_->text();
    if (what.isEmpty()) return false;
    const auto flags = flagsOf(wholeWord_->isChecked(), matchCase_->isChecked());
    // Searches forward from the cursor. On a miss the cursor goes to the start and one more search
    // runs, so the search wraps around. With no match anywhere it returns false and leaves the
    // cursor at the start.
    if (editor_->find(what, flags)) return true;
    QTextCursor c = editor_->textCursor();
    c.movePosition(QTextCursor::Start);
    editor_->setTextCursor(c);
    return editor_->find(what, flags);
}

bool FindDialog::replace() {
    QTextCursor c = editor_->textCursor();
    const Qt::CaseSensitivity cs = matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The first press only finds. Text is replaced only when the selection equals the find text,
    // compared with or without case as the box says; whole-word is not checked again here.
    if (c.hasSelection() && c.selectedText().compare(findEdit_->text(), cs) == 0)
        c.insertText(replaceEdit_->text());
    return findNext();
}

int FindDialog::replaceAll() {
    const QString what = findEdit_->text();
    if (what.isEmpty()) return 0;
    const auto flags = flagsOf(wholeWord_->isChecked(), matchCase_->isChecked());
    QTextDocument* doc = editor_->document();
    // One edit block makes the whole replacement a single undo step.
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int n = 0;
    // Each search continues after the text just inserted, so a replacement that contains the find
    // text is not found again. For example, replacing a with aa in aaa gives aaaaaa and returns 3.
    for (QTextCursor at = doc->find(what, 0, flags); !at.isNull(); at = doc->find(what, at, flags)) {
        at.insertText(replaceEdit_->text());
        ++n;
    }
    edit.endEditBlock();
    return n;
}

TextViewer::TextViewer(MainWindow& shell) : QMainWindow(&shell, Qt::Window), shell_(shell) {
    setObjectName("frmRTFEdit");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("RTF Edit");
    editor_ = new QTextEdit;
    editor_->setObjectName("textEditor");
    editor_->setLineWrapMode(QTextEdit::NoWrap);
    editor_->setAcceptRichText(true);
    setCentralWidget(editor_);

    // Makes a named action with an optional shortcut and adds it to the given menu and toolbar,
    // either of which may be null. fn may take the checked flag, which the Bold, Italic and
    // Underline handlers use.
    auto act = [this](QMenu* menu, QToolBar* bar, const QString& text, const char* name, auto fn,
                      QKeySequence key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, fn);
        if (menu) menu->addAction(a);
        if (bar) bar->addAction(a);
        return a;
    };
    auto* bar = addToolBar("Tools");
    bar->setObjectName("toolBar");
    auto* file = menuBar()->addMenu("&File");
    act(
        file, bar, "Open...", "openAction", [this] { openFile(); }, QKeySequence::Open);
    // Close empties the editor and forgets the path but leaves the window open.
    act(file, nullptr, "Close", "closeAction", [this] {
        editor_->clear();
        path_.clear();
    });
    act(
        file, bar, "Save As...", "saveAsAction", [this] { saveAs(); }, QKeySequence::SaveAs);
    act(
        file, bar, "Print", "printAction", [this] { print(); }, QKeySequence::Print);
    act(file, bar, "Print Preview", "printPreviewAction", [this] { printPreview(); });
    file->addSeparator();
    act(file, nullptr, "Exit", "exitAction", [this] { close(); });
    bar->addSeparator();
    auto* edit = menuBar()->addMenu("&Edit");
    act(
        edit, bar, "Cut", "cutAction", [this] { editor_->cut(); }, QKeySequence::Cut);
    act(
        edit, bar, "Copy", "copyAction", [this] { editor_->copy(); }, QKeySequence::Copy);
    act(
        edit, bar, "Paste", "pasteAction", [this] { editor_->paste(); }, QKeySequence::Paste);
    act(
        edit, nullptr, "Select All", "selectAllAction", [this] { editor_->selectAll(); },
        QKeySequence::SelectAll);
    act(
        edit, bar, "Find...", "findAction", [this] { findDialog()->show(); }, QKeySequence::Find);
    bar->addSeparator();
    auto* format = menuBar()->addMenu("F&ormat");
    act(format, nullptr, "All Caps", "allCapsAction", [this] { allCaps(); });
    act(format, nullptr, "Font...", "fontAction", [this] { chooseFont(); });
    auto* b = act(format, bar, "Bold", "boldAction",
                  [this](bool on) { editor_->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    auto* i = act(format, bar, "Italic", "italicAction", [this](bool on) { editor_->setFontItalic(on); });
    auto* u =
        act(format, bar, "Underline", "underlineAction", [this](bool on) { editor_->setFontUnderline(on); });
    // These are made checkable so that each press toggles them and hands the new state to its
    // handler.
    for (auto* a : {b, i, u}) a->setCheckable(true);
    bar->addSeparator();
    // The alignment actions sit on the toolbar only and apply to the current paragraphs.
    act(nullptr, bar, "Left", "alignLeftAction", [this] { editor_->setAlignment(Qt::AlignLeft); });
    act(nullptr, bar, "Centre", "alignCentreAction", [this] { editor_->setAlignment(Qt::AlignHCenter); });
    act(nullptr, bar, "Right", "alignRightAction", [this] { editor_->setAlignment(Qt::AlignRight); });
    fontCombo_ = new QFontComboBox;
    fontCombo_->setObjectName("fontCombo");
    bar->addWidget(fontCombo_);
    sizeCombo_ = new QComboBox;
    sizeCombo_->setObjectName("sizeCombo");
    // Any typed size is allowed. Only text that reads as a positive number changes the size; other
    // text reads as 0 and is ignored.
    for (int s : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        sizeCombo_->addItem(QString::number(s));
    sizeCombo_->setEditable(true);
    bar->addWidget(sizeCombo_);
    connect(fontCombo_, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { editor_->setFontFamily(f.family()); });
    connect(sizeCombo_, &QComboBox::textActivated, this, [this](const QString& s) {
        if (s.toDouble() > 0) editor_->setFontPointSize(s.toDouble());
    });

    lineLabel_ = new QLabel;
    lineLabel_->setObjectName("lineLabel");
    statusBar()->addWidget(lineLabel_);
    connect(editor_, &QTextEdit::cursorPositionChanged, this, [this] { updateLine(); });
    updateLine();
    resize(800, 600);
}

FindDialog* TextViewer::findDialog() {
    // The dialog is made once and kept as a child of the viewer, so later Find commands reuse its
    // text and options.
    if (!find_) find_ = new FindDialog(editor_, this);
    return find_;
}

void TextViewer::loadFile(const QString& path, const reports::PrintFont& font) {
    path_ = path;
    font_ = font;
    QFont f(QString::fromStdString(font.name));
    f.setStyleHint(QFont::TypeWriter);
    // The point size is at least 4, though the size box shows the size as given. The font is set
    // both for typing and as the document default, which printTo reads.
    f.setPointSize(std::max(4, font.size));
    editor_->setCurrentFont(f);
    editor_->document()->setDefaultFont(f);
    editor_->setPlainText(readReportFile(path));
    fontCombo_->setCurrentFont(f);
    sizeCombo_->setCurrentText(QString::number(font.size));
    // As wide as the printed page of that orientation, at the screen's resolution.
    const QPageLayout page(QPageSize(QPageSize::A4),
                           font.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    // The width is the page width in pixels at the window's logical DPI, plus 40, capped at 1600.
    // At 96 DPI, portrait A4 is about 794 pixels, giving a window about 834 wide; landscape gives
    // about 1163.
    const int width = page.fullRectPixels(logicalDpiX()).width();
    resize(std::min(width + 40, 1600), height());
    editor_->moveCursor(QTextCursor::Start);
}

int TextViewer::printTo(QPrinter& printer) {
    reports::PrintFont f = font_;
    // The size and other print fields come from the loaded font; only the family comes from the
    // document default. A font chosen in the Font dialog therefore leaves it unchanged.
    f.name = editor_->document()->defaultFont().family().toStdString();
    const double margin = reports::loadReportSettings(shell_.world().settings()).leftMargin;
    return printText(printer, editor_->toPlainText(), f, margin);
}

void TextViewer::openFile() {
    auto chosen = shell_.prompter().chooseFile("Open", "Text Files|*.txt|All Files|*.*",
                                               shell_.world().ctx().reportsFolder.string(), false);
    // An opened file keeps the current print font and orientation.
    if (chosen) loadFile(QString::fromStdString(*chosen), font_);
}

void TextViewer::saveAs() {
    auto chosen = shell_.prompter().chooseFile("Save As", "Text Files|*.txt|All Files|*.*",
                                               shell_.world().ctx().reportsFolder.string(), true);
    if (!chosen) return;
    try {
        // The text is saved as plain text in Windows-1252, so its formatting is dropped. The path
        // changes only when the write succeeds.
        reports::writeReportFile(*chosen, events::utf8ToCp1252(editor_->toPlainText().toStdString()));
        path_ = QString::fromStdString(*chosen);
    } catch (const std::exception& e) {
        shell_.prompter().reportError(e, "mnuFileSaveAs_Click", "frmRTFEdit", true);
    }
}

void TextViewer::print() {
    QPrinter printer;
    // The printer starts in the loaded font's orientation.
    applyOrientation(printer, font_);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;  // a cancelled printer dialog is not reported
    try {
        printTo(printer);
    } catch (const std::exception& e) {
        shell_.prompter().reportError(e, "mnuFilePrint_Click", "frmRTFEdit", true);
    }
}

void TextViewer::printPreview() {
    QPrinter printer;
    applyOrientation(printer, font_);
    QPrintPreviewDialog dialog(&printer, this);
    // The preview repaints through printTo each time it needs its pages.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printTo(*p); });
    dialog.exec();
}

void TextViewer::chooseFont() {
    bool ok = false;
    // The chosen font applies to the selection or to the text typed next; the document default is
    // kept.
    const QFont f = QFontDialog::getFont(&ok, editor_->currentFont(), this);
    if (ok) editor_->setCurrentFont(f);
}

void TextViewer::allCaps() {
    QTextCursor c = editor_->textCursor();
    // Without a selection the whole document is upper-cased. selectedText marks paragraph breaks
    // with U+2029, which are turned back into line breaks before the text is inserted again.
    if (!c.hasSelection()) c.select(QTextCursor::Document);
    c.insertText(c.selectedText().toUpper().replace(QChar::ParagraphSeparator, '\n'));
}

void TextViewer::updateLine() {
    lineLabel_->setText(QString("Line %1").arg(editor_->textCursor().blockNumber() + 1));
}

}  // namespace kestrova::ui
