#pragma once
// The browser window: the program's own viewer of web pages (web-table reports, web text), with zoom
// and the commands "Save", "Print", "Page Setup" and "Print Preview".
#include <QMainWindow>
#include <QPrinter>

class QComboBox;
class QTextBrowser;

namespace kestrova::ui {

class MainWindow;

class BrowserWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit BrowserWindow(MainWindow& shell);

    /// Shows a page (.htm) or a text file (others, in a fixed-pitch font) and takes the file's name
    /// as caption. The zoom stays as chosen.
    void showFile(const QString& path);
    QTextBrowser* view() const { return view_; }
    const QString& fileName() const { return path_; }
    /// The zoom in percent: 50 and steps of 25.
    void setZoom(int percent);
    int zoom() const { return zoom_; }
    /// Prints the page as it shows.
    void printTo(QPrinter& printer);

  private:
    void save();
    void print();
    void pageSetup();
    void printPreview();

    MainWindow& shell_;
    QTextBrowser* view_;
    QComboBox* zoomCombo_;
    QPrinter printer_;
    QString path_;
    int zoom_ = 100;
    qreal baseSize_ = 0;
};

}  // namespace kestrova::ui
