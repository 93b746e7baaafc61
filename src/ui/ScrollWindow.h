#pragma once
// The scroll window: the program's own display of a self-scrolling results page for a screen in the
// playing room. It shows the page's text in bold black type sized so that the longest line fills the
// width, moves through it as the page does in a browser, and reads the page again after each pass.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "publish/ScrollPage.h"

class QTextEdit;

namespace kestrova::ui {

class MainWindow;

class ScrollWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ScrollWindow(MainWindow& shell);

    /// Shows a page made by the program (reading it again at every pass) and takes its path as caption.
    void showPage(const QString& path);
    QTextEdit* view() const { return view_; }
    /// Where the view is, in pixels from the top.
    int position() const;

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void load();
    void fitFont();
    void step();

    QTextEdit* view_;
    QTimer timer_;
    QString path_;
    int lineLength_ = 1;
    std::unique_ptr<publish::Scroller> scroller_;
};

/// Shows a page in the program's scroll window (reused), or in the PC's browser when the Admin setting
/// "PC Browser" is not 0.
void openScroll(MainWindow& shell, const QString& path);

}  // namespace kestrova::ui
