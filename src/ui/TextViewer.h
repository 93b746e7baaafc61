#pragma once
// The text viewer ("RTF Edit"): a rich-text editing window for reports shown on screen and for the
// printer preview, where the dotted lines are the places the printed pages break.
#include <QDialog>
#include <QMainWindow>

#include "reports/PrinterSettings.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QTextEdit;

namespace kestrova::ui {

class MainWindow;

/// Find, replace and replace all, with "Find Whole Word Only" and "Match Case".
class FindDialog : public QDialog {
    Q_OBJECT
  public:
    FindDialog(QTextEdit* editor, QWidget* parent);
    /// Finds the next occurrence after the cursor, from the top once the end is reached; selects it.
    bool findNext();
    /// Replaces the selected occurrence and finds the next.
    bool replace();
    /// Replaces every occurrence; gives the count.
    int replaceAll();

  private:
    QTextEdit* editor_;
    QLineEdit *findEdit_, *replaceEdit_;
    QCheckBox *wholeWord_, *matchCase_;
};

class TextViewer : public QMainWindow {
    Q_OBJECT
  public:
    explicit TextViewer(MainWindow& shell);

    /// Shows a text file (Windows-1252) in `font`; the window is as wide as the page of that
    /// orientation, so that the text lies as it will on paper.
    void loadFile(const QString& path, const reports::PrintFont& font);
    QTextEdit* editor() const { return editor_; }
    const QString& fileName() const { return path_; }
    FindDialog* findDialog();

    /// Prints the text as a report: the font and orientation shown, the settings' left margin, a
    /// new page at each dotted line.
    int printTo(QPrinter& printer);

  private:
    void openFile();
    void saveAs();
    void print();
    void printPreview();
    void chooseFont();
    void allCaps();
    void updateLine();

    MainWindow& shell_;
    QTextEdit* editor_;
    QFontComboBox* fontCombo_;
    QComboBox* sizeCombo_;
    QLabel* lineLabel_;
    FindDialog* find_ = nullptr;
    QString path_;
    reports::PrintFont font_;
};

}  // namespace kestrova::ui
